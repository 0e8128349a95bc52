#pragma once
// The simulated Java side's classes, registered by their Java names with their constructors,
// methods and static fields. Calls by name go through here, from the bridge and from simulated
// Java code alike, on whatever thread makes them.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "android/JavaCallable.h"

namespace eng::java {

class JavaClass {
public:
    struct Method {
        std::string name;
        bool isStatic = false;
        Callable call;
    };
    struct Field {
        std::string name;
        std::function<JavaValue()> get;
        std::function<void(const JavaValue&)> set;  ///< empty for a final field
    };

    std::string name;
    std::string superclass;               ///< empty for java.lang.Object
    std::vector<std::string> interfaces;  ///< implemented (or, for an interface, extended) interfaces
    bool isInterface = false;
    std::vector<Callable> constructors;  ///< each returns the new object
    std::vector<Method> methods;
    std::vector<Field> fields;
};

/// Fluent description of one class, registered (replacing any class of that name) by Register().
class ClassBuilder {
public:
    explicit ClassBuilder(std::string name);
    ClassBuilder& Extends(std::string superclass);
    ClassBuilder& Implements(std::string interfaceName);
    ClassBuilder& Interface();

    /// `f(args...)` returns a std::shared_ptr to the new JObject subclass.
    template <class F>
    ClassBuilder& Constructor(F f) {
        def_->constructors.push_back(MakeCallable(std::move(f)));
        return *this;
    }
    template <class F>
    ClassBuilder& Static(std::string method, F f) {
        def_->methods.push_back({std::move(method), true, MakeCallable(std::move(f))});
        return *this;
    }
    /// `f(Self& self, args...)`, where Self is the JObject subclass of this class's instances.
    template <class F>
    ClassBuilder& Method(std::string method, F f) {
        def_->methods.push_back({std::move(method), false, MakeMemberCallable(std::move(f))});
        return *this;
    }
    /// A final static field.
    ClassBuilder& Constant(std::string field, JavaValue value);
    /// A static field read (and, with a setter, written) through functions.
    ClassBuilder& Field(std::string field, std::function<JavaValue()> get,
                        std::function<void(const JavaValue&)> set = {});
    /// A static field with its own storage, starting at `initial`.
    ClassBuilder& Variable(std::string field, JavaValue initial);

    /// Registers the class; returns the one it replaced (null when it is new).
    std::shared_ptr<const JavaClass> Register();

private:
    std::shared_ptr<JavaClass> def_;
};

class JavaClassRegistry {
public:
    /// The class of that name, or null. The built-in classes register on the first lookup.
    static std::shared_ptr<const JavaClass> Find(std::string_view name);
    /// Adds or replaces a class; returns the replaced one.
    static std::shared_ptr<const JavaClass> Add(std::shared_ptr<const JavaClass> cls);
    /// Puts back a class taken out by Add (or removes `name` when `previous` is null).
    static void Restore(std::string_view name, std::shared_ptr<const JavaClass> previous);
    /// Whether class `name` is `target` or derives from or implements it.
    static bool IsAssignable(std::string_view name, std::string_view target);
};

/// Calls by name, with Java's failures thrown as JavaThrowable (ClassNotFoundException,
/// NoSuchMethodError, NoSuchFieldError, NullPointerException, or what the method threw).
/// `returns` is the result kind the caller expects: Void takes any result, Any any method.
JavaValue NewObject(std::string_view className, std::span<const JavaValue> args);
JavaValue CallStatic(std::string_view className, std::string_view method, std::span<const JavaValue> args,
                     JavaKind returns = JavaKind::Any);
JavaValue CallMethod(const JavaObjectPtr& object, std::string_view method, std::span<const JavaValue> args,
                     JavaKind returns = JavaKind::Any);
JavaValue GetStaticField(std::string_view className, std::string_view field);
void SetStaticField(std::string_view className, std::string_view field, const JavaValue& value);

/// An object whose methods are answered by C++ (a proxy of a Java interface, a runnable).
class JDynamicObject : public JObject {
public:
    using JObject::JObject;
    /// Runs `method`; throws JavaThrowable (NoSuchMethodError) when there is none that fits.
    virtual JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) = 0;
};

/// Adds the classes of the SDK's ad module; empty until the ads arrive.
void RegisterKelboAdClasses();

}  // namespace eng::java
