/*
 * Keeps the process-wide table of simulated Java classes and runs their members by name; a call or
 * field access that finds nothing throws a JavaThrowable carrying the Java exception's name.
 * ClassBuilder fills in a class and Register puts it in the table, where it is const from then on.
 * A call copies the class pointer out under the shared lock, walks superclass names upward for
 * methods and static fields, and lets Resolve choose among overloads by argument cost. Members run
 * with the table's lock released, so they may look up or register classes themselves. The
 * built-ins go in on the first lookup or registration.
 */
#include "android/JavaClassRegistry.h"

#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace eng::java {

// Defined with the classes they register.
void RegisterBridgeClasses();
void RegisterLangClasses();
void RegisterKelboClasses();
void RegisterHostClasses();

namespace {

struct Registry {
    // Guards the map alone. It is not recursive, so nothing that looks up or adds a class may be
    // called while it is held.
    std::shared_mutex mutex;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, std::shared_ptr<const JavaClass>, std::less<>> classes;
};

// Never destroyed: a Java thread still joining at process exit may look a class up after the
// other statics are gone.
Registry& TheRegistry() {
    static Registry& r = *new Registry;
    return r;
}

// The registrations call Add, which comes back here on the same thread: the recursive mutex lets
// that inner call in and `running` sends it straight back. Other threads wait at the mutex until
// `done` is set, so they don't see a half-filled table; the registering thread itself can.
void EnsureBuiltIns() {
    static std::atomic<bool> done{false};
    if (done.load(std::memory_order_acquire)) return;
    static std::recursive_mutex mutex;
    static bool running = false;
    std::lock_guard lock(mutex);
    if (done || running) return;  // the registration itself adds classes
    running = true;
    RegisterBridgeClasses();
    RegisterLangClasses();
    RegisterKelboClasses();
    RegisterKelboAdClasses();
    RegisterHostClasses();
    done.store(true, std::memory_order_release);
}

// Returns null for an unknown name. The returned pointer is a copy, so the class outlives the lock
// even if another thread replaces it in the table.
std::shared_ptr<const JavaClass> Lookup(std::string_view name) {
    EnsureBuiltIns();
    auto& r = TheRegistry();
    std::shared_lock lock(r.mutex);
    auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second;
}

std::shared_ptr<const JavaClass> Require(std::string_view name) {
    auto cls = Lookup(name);
    if (!cls) throw JavaThrowable("java.lang.ClassNotFoundException", std::string(name));
    return cls;
}

std::string ArgKinds(std::span<const JavaValue> args) {
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        std::string c = args[i].JavaClassName();
        s += c.empty() ? "null" : c;
    }
    return s + ")";
}

// There is no widening of results: a caller wanting Long does not get a method declared Int. Void
// accepts every method because the result is dropped.
bool ReturnFits(JavaKind declared, JavaKind wanted) {
    return wanted == JavaKind::Any || wanted == JavaKind::Void || wanted == declared;
}

// Picks the closest member among `candidates` (already filtered by name and static flag).
template <class It, class Get>
const Callable* Resolve(It begin, It end, Get get, std::span<const JavaValue> args, JavaKind wanted) {
    const Callable* best = nullptr;
    int bestScore = -1;
    for (auto it = begin; it != end; ++it) {
        const Callable* c = get(*it);
        if (!c || !ReturnFits(c->returns, wanted)) continue;
        int s = c->score(args);
        // Strictly lower, so on equal cost the member registered first wins. For one int argument,
        // an overload taking long costs 1, float 2 and Object 5, so long is chosen; a null costs 1
        // as a String and 2 as a reference to a simulated class.
        if (s >= 0 && (!best || s < bestScore)) {
            best = c;
            bestScore = s;
        }
    }
    return best;
}

// The walk stops at the first class with any fitting overload, and costs are not compared across
// levels: for an int, a subclass method taking Object (cost 5) hides the superclass's int version
// (cost 0). Interfaces are not searched, and an unregistered superclass ends the walk.
const Callable* FindMethod(std::string_view className, std::string_view method, bool isStatic,
                           std::span<const JavaValue> args, JavaKind wanted) {
    for (auto cls = Lookup(className); cls; cls = cls->superclass.empty() ? nullptr : Lookup(cls->superclass)) {
        auto get = [&](const JavaClass::Method& m) -> const Callable* {
            return m.name == method && m.isStatic == isStatic ? &m.call : nullptr;
        };
        if (auto* c = Resolve(cls->methods.begin(), cls->methods.end(), get, args, wanted)) return c;
    }
    return nullptr;
}

const JavaClass::Field* FindField(const JavaClass& cls, std::string_view field) {
    for (auto& f : cls.fields)
        if (f.name == field) return &f;
    return nullptr;
}

[[noreturn]] void NoSuchMethod(std::string_view className, std::string_view method, std::span<const JavaValue> args) {
    throw JavaThrowable("java.lang.NoSuchMethodError",
                        std::string(className) + "." + std::string(method) + ArgKinds(args));
}

// Keeps each class (and what it owns) alive while one of its members runs.
JavaValue Run(const std::shared_ptr<const JavaClass>&, const Callable& c, JObject* self,
              std::span<const JavaValue> args) {
    return c.invoke(self, args);
}

}  // namespace

const char* KindName(JavaKind k) {
    switch (k) {
        case JavaKind::Void: return "void";
        case JavaKind::Boolean: return "boolean";
        case JavaKind::Int: return "int";
        case JavaKind::Long: return "long";
        case JavaKind::Float: return "float";
        case JavaKind::Double: return "double";
        case JavaKind::String: return "String";
        case JavaKind::Object: return "Object";
        case JavaKind::Any: return "?";
    }
    return "?";
}

std::string Callable::Signature(std::string_view name) const {
    std::string s = std::string(name) + "(";
    for (size_t i = 0; i < params.size(); ++i) s += std::string(i ? ", " : "") + KindName(params[i]);
    return s + ") -> " + KindName(returns);
}

// Builds the exception and leaves the throw to the caller; a null receiver is reported as "null".
JavaThrowable WrongReceiver(const JObject* self) {
    return JavaThrowable("java.lang.IllegalArgumentException", "object is not an instance of the declaring class: " +
                                                                   (self ? self->javaClass() : std::string("null")));
}

ClassBuilder::ClassBuilder(std::string name) : def_(std::make_shared<JavaClass>()) { def_->name = std::move(name); }
ClassBuilder& ClassBuilder::Extends(std::string superclass) {
    def_->superclass = std::move(superclass);
    return *this;
}
ClassBuilder& ClassBuilder::Implements(std::string interfaceName) {
    def_->interfaces.push_back(std::move(interfaceName));
    return *this;
}
ClassBuilder& ClassBuilder::Interface() {
    def_->isInterface = true;
    return *this;
}
ClassBuilder& ClassBuilder::Constant(std::string field, JavaValue value) {
    // The empty setter is what marks a field final: SetStaticField refuses it.
    def_->fields.push_back({std::move(field), [value] { return value; }, {}});
    return *this;
}
ClassBuilder& ClassBuilder::Field(std::string field, std::function<JavaValue()> get,
                                  std::function<void(const JavaValue&)> set) {
    def_->fields.push_back({std::move(field), std::move(get), std::move(set)});
    return *this;
}
ClassBuilder& ClassBuilder::Variable(std::string field, JavaValue initial) {
    struct Slot {
        std::mutex mutex;
        JavaValue value;
    };
    // Both lambdas share this slot, so the value lives as long as either of them. The getter
    // copies it under the mutex, since reads and writes may come from different threads.
    auto slot = std::make_shared<Slot>();
    slot->value = std::move(initial);
    return Field(
        std::move(field),
        [slot] {
            std::lock_guard lock(slot->mutex);
            return slot->value;
        },
        [slot](const JavaValue& v) {
            std::lock_guard lock(slot->mutex);
            slot->value = v;
        });
}
// Moves the definition out, so a builder registers once and must not be used afterwards. The
// result is the class displaced from that name, or null.
std::shared_ptr<const JavaClass> ClassBuilder::Register() { return JavaClassRegistry::Add(std::move(def_)); }

std::shared_ptr<const JavaClass> JavaClassRegistry::Find(std::string_view name) { return Lookup(name); }

std::shared_ptr<const JavaClass> JavaClassRegistry::Add(std::shared_ptr<const JavaClass> cls) {
    // This must come before the lock below: the registrations re-enter Add, which would deadlock
    // on a mutex already held.
    EnsureBuiltIns();  // so a built-in never replaces a class added before the first lookup
    auto& r = TheRegistry();
    std::unique_lock lock(r.mutex);
    auto& slot = r.classes[cls->name];
    auto previous = std::move(slot);
    slot = std::move(cls);
    // Handing back the displaced class lets a caller pass it to Restore later to undo the
    // replacement.
    return previous;
}

// A null `previous` means the name was free before, so the entry is removed instead of being left
// as a null pointer.
void JavaClassRegistry::Restore(std::string_view name, std::shared_ptr<const JavaClass> previous) {
    auto& r = TheRegistry();
    std::unique_lock lock(r.mutex);
    if (previous) {
        r.classes[std::string(name)] = std::move(previous);
    } else if (auto it = r.classes.find(name); it != r.classes.end()) {
        r.classes.erase(it);
    }
}

// Follows superclasses and interfaces recursively. An unregistered name is assignable only to
// itself and to java.lang.Object.
bool JavaClassRegistry::IsAssignable(std::string_view name, std::string_view target) {
    if (name == target || target == "java.lang.Object") return true;
    auto cls = Lookup(name);
    if (!cls) return false;
    if (!cls->superclass.empty() && IsAssignable(cls->superclass, target)) return true;
    for (auto& i : cls->interfaces)
        if (IsAssignable(i, target)) return true;
    return false;
}

JavaValue NewObject(std::string_view className, std::span<const JavaValue> args) {
    auto cls = Require(className);
    if (cls->isInterface) throw JavaThrowable("java.lang.InstantiationException", std::string(className));
    auto get = [](const Callable& c) { return &c; };
    // Constructors are not inherited, so only this class's own are tried, and one counts only if
    // its declared result is of kind Object.
    auto* ctor = Resolve(cls->constructors.begin(), cls->constructors.end(), get, args, JavaKind::Object);
    if (!ctor) NoSuchMethod(className, "<init>", args);
    return Run(cls, *ctor, nullptr, args);
}

JavaValue CallStatic(std::string_view className, std::string_view method, std::span<const JavaValue> args,
                     JavaKind returns) {
    auto cls = Require(className);
    // Inherited static methods are found too, but the named class itself must be registered or
    // Require throws first.
    auto* c = FindMethod(className, method, true, args, returns);
    if (!c) NoSuchMethod(className, method, args);
    return Run(cls, *c, nullptr, args);
}

JavaValue CallMethod(const JavaObjectPtr& object, std::string_view method, std::span<const JavaValue> args,
                     JavaKind returns) {
    if (!object)
        throw JavaThrowable("java.lang.NullPointerException",
                            "Attempt to invoke '" + std::string(method) + "' on a null object reference");
    auto keep = object;  // the receiver lives until the call returns, whoever drops it meanwhile
    // Dynamic objects answer calls themselves, so neither the registry nor `returns` plays a part
    // for them.
    if (auto* dynamic = dynamic_cast<JDynamicObject*>(object.get())) return dynamic->Invoke(method, args);
    if (auto* c = FindMethod(object->javaClass(), method, false, args, returns))
        return Run(Lookup(object->javaClass()), *c, object.get(), args);
    // java.lang.Object's own methods.
    if (method == "toString" && args.empty() && returns != JavaKind::Boolean) return object->ToString();
    // These fallbacks are reached only when no registered method fits, so a class can override
    // them. They also serve objects whose class was never registered. getClass answers with the
    // class name, not a class object.
    if (method == "equals" && args.size() == 1) return JavaValue(object) == args[0];
    if (method == "getClass" && args.empty()) return object->javaClass();
    NoSuchMethod(object->javaClass(), method, args);
}

// The nearest class declaring the field wins. An unknown starting class throws
// ClassNotFoundException, while an unknown superclass merely ends the search with
// NoSuchFieldError.
JavaValue GetStaticField(std::string_view className, std::string_view field) {
    for (auto cls = Require(className); cls; cls = cls->superclass.empty() ? nullptr : Lookup(cls->superclass))
        if (auto* f = FindField(*cls, field)) return f->get();
    throw JavaThrowable("java.lang.NoSuchFieldError", std::string(className) + "." + std::string(field));
}

void SetStaticField(std::string_view className, std::string_view field, const JavaValue& value) {
    for (auto cls = Require(className); cls; cls = cls->superclass.empty() ? nullptr : Lookup(cls->superclass)) {
        // The first field found decides: a constant in a subclass makes the write fail even if a
        // superclass has a writable field of the same name.
        if (auto* f = FindField(*cls, field)) {
            if (!f->set)
                throw JavaThrowable("java.lang.IllegalAccessException",
                                    std::string(className) + "." + std::string(field) + " is final");
            f->set(value);
            return;
        }
    }
    throw JavaThrowable("java.lang.NoSuchFieldError", std::string(className) + "." + std::string(field));
}

}  // namespace eng::java
