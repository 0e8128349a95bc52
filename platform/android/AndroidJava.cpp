/*
 * Carries calls between C++ and the simulated Java classes in both directions. Going out, ToJava
 * makes Java values of the arguments and Guard turns what Java throws into AndroidJavaException.
 * Coming in, a wrapper object passes a named call to a proxy or a runnable, and the proxy's
 * wrapper turns C++ exceptions into Java throwables. That wrapper owns its proxy while the proxy
 * refers back only weakly, so the two form no ownership cycle.
 */
#include "android/AndroidJava.h"

namespace eng {
namespace {

constexpr const char* kRunnableClass = "com.plinth.player.BridgeRunnable";

// The Java object behind a C++ proxy. It owns the proxy, as Java keeps a proxy it was handed.
class JProxyObject final : public java::JDynamicObject {
public:
    // The base is initialised before proxy_, so the interface name is read before the pointer is
    // moved from.
    explicit JProxyObject(std::shared_ptr<AndroidJavaProxy> proxy)
        : JDynamicObject(proxy->javaInterface()), proxy_(std::move(proxy)) {}

    JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) override {
        try {
            return proxy_->Invoke(method, args);
        } catch (const java::JavaThrowable&) {
            // Passed on as it is, so that the last handler does not replace its Java class with
            // RuntimeException.
            throw;
        } catch (const AndroidJavaException& e) {
            throw java::JavaThrowable(e.javaClass(), e.javaMessage());
        } catch (const std::exception& e) {
            throw java::JavaThrowable("java.lang.RuntimeException", e.what());
        }
    }
    std::string ToString() const override { return "Proxy(" + javaClass() + ")"; }

private:
    std::shared_ptr<AndroidJavaProxy> proxy_;
};

// Holds its own copy of the action and answers only to run() without arguments.
class JRunnableObject final : public java::JDynamicObject {
public:
    explicit JRunnableObject(Runnable fn) : JDynamicObject(kRunnableClass), fn_(std::move(fn)) {}
    JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) override {
        if (method == "run" && args.empty()) {
            fn_();
            return {};
        }
        throw java::JavaThrowable("java.lang.NoSuchMethodError",
                                  std::string(kRunnableClass) + "." + std::string(method));
    }

private:
    Runnable fn_;
};

}  // namespace

namespace java {
void RegisterBridgeClasses() {
    ClassBuilder("java.lang.Runnable").Interface().Register();
    ClassBuilder(kRunnableClass).Implements("java.lang.Runnable").Register();
}
}  // namespace java

// Static members are found through the object's class name, so null must be caught before obj_ is
// dereferenced.
void AndroidJavaObject::RequireObject(std::string_view what) const {
    if (!obj_)
        throw AndroidJavaException("java.lang.NullPointerException",
                                   "static member '" + std::string(what) + "' asked of a null object");
}

AndroidJavaClass::AndroidJavaClass(std::string_view className) : name_(className) {
    // Only the name is kept; later calls look the class up by it again.
    if (!java::JavaClassRegistry::Find(className))
        throw AndroidJavaException("java.lang.ClassNotFoundException", name_);
}

AndroidJavaProxy::AndroidJavaProxy(std::string javaInterface) : interface_(std::move(javaInterface)) {}
AndroidJavaProxy::~AndroidJavaProxy() = default;

JavaValue AndroidJavaProxy::Invoke(std::string_view method, std::span<const JavaValue> args) {
    const java::Callable* best = nullptr;
    int bestScore = -1;
    for (auto& [name, call] : handlers_) {
        if (name != method) continue;
        int s = call.score(args);
        // A negative score means the arguments do not fit, and the lowest of the others wins.
        // Scores of 2, 1 and 1 pick the second handler, since a tie keeps the one bound first.
        if (s >= 0 && (!best || s < bestScore)) {
            best = &call;
            bestScore = s;
        }
    }
    if (best) return best->invoke(nullptr, args);
    // Reached only when no bound handler fits, so a proxy can bind its own toString.
    if (method == "toString" && args.empty()) return "Proxy(" + interface_ + ")";
    std::string kinds;
    for (auto& a : args) kinds += (kinds.empty() ? "" : ", ") + (a.IsNull() ? std::string("null") : a.JavaClassName());
    throw java::JavaThrowable("java.lang.NoSuchMethodError",
                              "No such proxy method: " + interface_ + "." + std::string(method) + "(" + kinds + ")");
}

JavaObjectPtr AndroidJavaProxy::JavaObject() {
    // Two threads asking at once get the same object. Once the last holder has let go, the weak
    // pointer is empty and the next request makes a new one.
    std::lock_guard lock(mutex_);
    if (auto existing = javaObject_.lock()) return existing;
    auto cls = java::JavaClassRegistry::Find(interface_);
    if (!cls) throw AndroidJavaException("java.lang.ClassNotFoundException", interface_);
    if (!cls->isInterface)
        throw AndroidJavaException("java.lang.IllegalArgumentException", interface_ + " is not an interface");
    std::shared_ptr<AndroidJavaProxy> self;
    try {
        // Throws when no shared_ptr owns the proxy, for instance one on the stack.
        self = shared_from_this();
    } catch (const std::bad_weak_ptr&) {
        throw AndroidJavaException("java.lang.IllegalStateException",
                                   "a proxy of " + interface_ + " must be made with std::make_shared");
    }
    auto obj = std::make_shared<JProxyObject>(std::move(self));
    javaObject_ = obj;
    return obj;
}

namespace bridge {

// Unboxed like the values that pass through the templated ToJava.
JavaValue ToJava(const AndroidJavaObject& o) { return java::Unbox(JavaValue(o.GetRawObject())); }
JavaValue ToJava(const std::shared_ptr<AndroidJavaProxy>& p) { return p ? JavaValue(p->JavaObject()) : JavaValue(); }
JavaValue ToJava(AndroidJavaProxy& p) { return JavaValue(p.JavaObject()); }
// Each conversion makes a new Java object, even for the same runnable; an empty one crosses as
// null.
JavaValue ToJava(const Runnable& r) { return r ? JavaValue(std::make_shared<JRunnableObject>(r)) : JavaValue(); }

void WrongResult(const JavaValue& v, const char* wanted) {
    throw AndroidJavaException("java.lang.ClassCastException",
                               (v.IsNull() ? std::string("null") : v.JavaClassName()) + " cannot be read as " + wanted);
}

JavaValue Guard(const std::function<JavaValue()>& call) {
    try {
        return call();
    } catch (const java::JavaThrowable& t) {
        throw AndroidJavaException(t.javaClass(), t.message());
    } catch (const AndroidJavaException&) {
        // A nested bridge call has already translated this one, so its Java class is kept.
        throw;
    } catch (const std::exception& e) {
        // A fault inside the simulated Java code reads as a Java runtime exception.
        throw AndroidJavaException("java.lang.RuntimeException", e.what());
    }
}

}  // namespace bridge
}  // namespace eng
