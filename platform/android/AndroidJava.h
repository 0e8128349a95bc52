#pragma once
// The bridge to the Android side: Java classes and objects called by method name, proxies that
// implement Java interfaces in C++, and runnables. Every call is synchronous on the calling thread;
// a Java exception comes out as AndroidJavaException.
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "android/JavaCallable.h"
#include "android/JavaClassRegistry.h"

namespace eng {

class AndroidJavaObject;
class AndroidJavaProxy;

/// A C++ action that Java code can run as a java.lang.Runnable.
class Runnable {
public:
    Runnable() = default;
    template <class F>
    requires std::is_invocable_r_v<void, F&> Runnable(F f) : fn_(std::move(f)) {}
    void operator()() const {
        if (fn_) fn_();
    }
    explicit operator bool() const { return bool(fn_); }

private:
    std::function<void()> fn_;
};

/// A Java object made by the bridge, or one that a call returned. An empty one stands for null.
class AndroidJavaObject {
public:
    AndroidJavaObject() = default;
    explicit AndroidJavaObject(JavaObjectPtr raw) : obj_(std::move(raw)) {}
    /// `new className(args...)`, the constructor chosen by the argument types.
    template <class... A>
    explicit AndroidJavaObject(std::string_view className, A&&... args);

    template <class T = void, class... A>
    T Call(std::string_view method, A&&... args) const;
    /// A static method of this object's class.
    template <class T = void, class... A>
    T CallStatic(std::string_view method, A&&... args) const;
    template <class T>
    T GetStatic(std::string_view field) const;
    template <class T>
    void SetStatic(std::string_view field, T&& value) const;

    bool IsNull() const { return !obj_; }
    explicit operator bool() const { return bool(obj_); }
    const JavaObjectPtr& GetRawObject() const { return obj_; }
    /// The Java class name; empty for null.
    std::string GetClassName() const { return obj_ ? obj_->javaClass() : std::string(); }
    bool operator==(const AndroidJavaObject& o) const { return obj_ == o.obj_; }

private:
    void RequireObject(std::string_view what) const;
    JavaObjectPtr obj_;
};

/// A Java class, for its static methods and fields. Naming an unknown class throws.
class AndroidJavaClass {
public:
    explicit AndroidJavaClass(std::string_view className);

    template <class T = void, class... A>
    T CallStatic(std::string_view method, A&&... args) const;
    template <class T>
    T GetStatic(std::string_view field) const;
    template <class T>
    void SetStatic(std::string_view field, T&& value) const;
    const std::string& className() const { return name_; }

private:
    std::string name_;
};

/// Implements a Java interface in C++. Java calls its methods by name on its own threads; handlers
/// bound with Bind are told apart by their parameter types. Make proxies with std::make_shared: the
/// Java side keeps its proxy alive while it holds it.
class AndroidJavaProxy : public std::enable_shared_from_this<AndroidJavaProxy> {
public:
    explicit AndroidJavaProxy(std::string javaInterface);
    virtual ~AndroidJavaProxy();

    const std::string& javaInterface() const { return interface_; }
    /// Called by the Java side; the default runs the bound handler that fits the arguments.
    virtual JavaValue Invoke(std::string_view method, std::span<const JavaValue> args);
    /// The Java object that stands for this proxy (the same one while Java holds it).
    JavaObjectPtr JavaObject();

protected:
    /// Binds a handler, as `Bind("onError", [this](int code, std::string message) { ... })`.
    /// Bind in the constructor: handlers are read from Java threads without a lock.
    template <class F>
    void Bind(std::string method, F handler) {
        handlers_.emplace_back(std::move(method), java::MakeCallable(std::move(handler)));
    }

private:
    std::string interface_;
    std::vector<std::pair<std::string, java::Callable>> handlers_;
    std::mutex mutex_;
    std::weak_ptr<java::JObject> javaObject_;
};

// ---- arguments and results ----

namespace bridge {
JavaValue ToJava(const AndroidJavaObject& o);
JavaValue ToJava(const std::shared_ptr<AndroidJavaProxy>& p);
JavaValue ToJava(AndroidJavaProxy& p);
JavaValue ToJava(const Runnable& r);
template <class T>
requires std::constructible_from<JavaValue, T&&> &&
    (!std::derived_from<std::remove_cvref_t<T>, AndroidJavaProxy>)JavaValue ToJava(T&& v) {
    return java::Unbox(JavaValue(std::forward<T>(v)));
}

template <class T>
struct Result;
template <>
struct Result<void> {
    static constexpr java::JavaKind kind = java::JavaKind::Void;
};
template <>
struct Result<JavaValue> {
    static constexpr java::JavaKind kind = java::JavaKind::Any;
    static JavaValue From(const JavaValue& v) { return v; }
};
template <>
struct Result<AndroidJavaObject> {
    static constexpr java::JavaKind kind = java::JavaKind::Object;
    static AndroidJavaObject From(const JavaValue& v) { return AndroidJavaObject(java::Box(v)); }
};
[[noreturn]] void WrongResult(const JavaValue& v, const char* wanted);
template <class T>
requires(std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) struct Result<T> {
    using Held = std::conditional_t<
        std::is_same_v<T, bool>, bool,
        std::conditional_t<
            std::is_same_v<T, std::string>, std::string,
            std::conditional_t<std::is_floating_point_v<T>, std::conditional_t<sizeof(T) == 4, float, double>,
                               std::conditional_t<sizeof(T) <= 4, int32_t, int64_t>>>>;
    static constexpr java::JavaKind kind = java::RetTraits<Held>::kind;
    static T From(const JavaValue& raw) {
        JavaValue v = java::Unbox(raw);
        if constexpr (std::is_same_v<Held, std::string>) {
            if (v.IsNull()) return {};
        }
        if (auto* h = v.Get<Held>()) return T(*h);
        WrongResult(v, java::KindName(kind));
    }
};

/// Runs a Java-side call, turning what Java throws into AndroidJavaException.
JavaValue Guard(const std::function<JavaValue()>& call);

template <class T>
T Finish(const JavaValue& v) {
    if constexpr (std::is_void_v<T>)
        (void)v;
    else
        return Result<T>::From(v);
}
}  // namespace bridge

template <class... A>
AndroidJavaObject::AndroidJavaObject(std::string_view className, A&&... args) {
    std::array<JavaValue, sizeof...(A)> argv{bridge::ToJava(std::forward<A>(args))...};
    JavaValue v = bridge::Guard([&] { return java::NewObject(className, argv); });
    if (auto* o = v.object()) obj_ = *o;
}

template <class T, class... A>
T AndroidJavaObject::Call(std::string_view method, A&&... args) const {
    std::array<JavaValue, sizeof...(A)> argv{bridge::ToJava(std::forward<A>(args))...};
    return bridge::Finish<T>(
        bridge::Guard([&] { return java::CallMethod(obj_, method, argv, bridge::Result<T>::kind); }));
}

template <class T, class... A>
T AndroidJavaObject::CallStatic(std::string_view method, A&&... args) const {
    RequireObject(method);
    std::array<JavaValue, sizeof...(A)> argv{bridge::ToJava(std::forward<A>(args))...};
    return bridge::Finish<T>(
        bridge::Guard([&] { return java::CallStatic(obj_->javaClass(), method, argv, bridge::Result<T>::kind); }));
}

template <class T>
T AndroidJavaObject::GetStatic(std::string_view field) const {
    RequireObject(field);
    return bridge::Finish<T>(bridge::Guard([&] { return java::GetStaticField(obj_->javaClass(), field); }));
}

template <class T>
void AndroidJavaObject::SetStatic(std::string_view field, T&& value) const {
    RequireObject(field);
    JavaValue v = bridge::ToJava(std::forward<T>(value));
    bridge::Guard([&] {
        java::SetStaticField(obj_->javaClass(), field, v);
        return JavaValue();
    });
}

template <class T, class... A>
T AndroidJavaClass::CallStatic(std::string_view method, A&&... args) const {
    std::array<JavaValue, sizeof...(A)> argv{bridge::ToJava(std::forward<A>(args))...};
    return bridge::Finish<T>(
        bridge::Guard([&] { return java::CallStatic(name_, method, argv, bridge::Result<T>::kind); }));
}

template <class T>
T AndroidJavaClass::GetStatic(std::string_view field) const {
    return bridge::Finish<T>(bridge::Guard([&] { return java::GetStaticField(name_, field); }));
}

template <class T>
void AndroidJavaClass::SetStatic(std::string_view field, T&& value) const {
    JavaValue v = bridge::ToJava(std::forward<T>(value));
    bridge::Guard([&] {
        java::SetStaticField(name_, field, v);
        return JavaValue();
    });
}

}  // namespace eng

namespace eng {
/// An AndroidJavaObject returned by a handler or method crosses as its object.
inline JavaValue ResultValue(const AndroidJavaObject& o) { return JavaValue(o.GetRawObject()); }
}  // namespace eng

namespace eng::java {
/// Proxy handlers and Java methods may take an AndroidJavaObject parameter (any object, or null).
template <>
struct ArgTraits<AndroidJavaObject> {
    static constexpr JavaKind kind = JavaKind::Object;
    static int Match(const JavaValue& v) { return v.IsNull() ? 2 : v.object() ? 1 : -1; }
    static AndroidJavaObject From(const JavaValue& v) { return AndroidJavaObject(v.object() ? *v.object() : nullptr); }
};
}  // namespace eng::java
