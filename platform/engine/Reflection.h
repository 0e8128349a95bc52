#pragma once
// One small reflection table per component type: its name, base, factory, the fields a prefab may set
// (also what Instantiate copies) and the message methods callable by name (SendMessage, animation
// events, button bindings). A type registers once, in a static `Reflect(eng::Reflector<T>&)`.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {

class Component;
class Collider;
class GameObject;
class Asset;
struct TypeInfo;

/// Argument of a message sent by name: none, a string, an int or a float.
using MessageArg = std::variant<std::monostate, std::string, int, float>;

/// What loading a field from JSON may ask of the loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    /// Resolves "@path" (relative to the tree's root; "@" alone is the root) once the whole tree exists.
    virtual void DeferReference(const std::string& path, std::function<void(GameObject*)> resolve) = 0;
    /// Loads an asset by resources name; nullptr (and an error) when missing or of another type.
    virtual std::shared_ptr<Asset> LoadAsset(const std::string& name, std::type_index type) = 0;
    virtual void Error(const std::string& message) = 0;
};

/// What copying a field during Instantiate may ask: the clone of an object inside the copied tree.
class CloneContext {
public:
    virtual ~CloneContext() = default;
    /// The copy of `original` when it lies inside the copied tree, else `original` itself.
    virtual Object* Remap(Object* original) const = 0;
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, LoadContext&)> load;
    std::function<void(const Component&, Component&, const CloneContext&)> copy;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&, const MessageArg&)> invoke;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  ///< empty for abstract types
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    /// Whether the type does anything with OnTriggerStay; contacts that last are told only to those.
    bool hearsTriggerStay = true;
    /// Whether the type does anything in Update, FixedUpdate or LateUpdate; the frame loop calls only those.
    bool takesFrameHooks = true;
    /// The class these flags were worked out for: a subclass declared without ENG_TYPE reports its base's
    /// table and may override what the base does not.
    std::type_index cppType = typeid(void);

    bool IsA(const TypeInfo* other) const;
    const MethodInfo* FindMethod(std::string_view method) const;  ///< searches the base chain
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static void Add(TypeInfo* info);
};

// ---- field codecs: how one field type loads from JSON and copies into a clone ----

template <class V, class = void>
struct FieldCodec;  // specialise for further field types

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V> || std::is_enum_v<V> || std::is_same_v<V, std::string>>> {
    static void Load(V& v, const Json& j, LoadContext& ctx) {
        try {
            if constexpr (std::is_enum_v<V> || (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>)) {
                using N = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>,
                                                      std::type_identity<V>>::type;
                N n{};
                if (JsonToNumber(j, n))
                    v = static_cast<V>(n);
                else
                    ctx.Error("bad value " + j.dump() + ": not a number this field holds; the field keeps its default");
            } else if constexpr (std::is_same_v<V, bool>) {
                v = j.is_number() ? j.get<double>() != 0 : j.get<bool>();
            } else {
                v = j.get<V>();
            }
        } catch (const std::exception& e) {
            ctx.Error(std::string("bad value ") + j.dump() + ": " + e.what());
        }
    }
    static void Copy(const V& src, V& dst, const CloneContext&) { dst = src; }
};

void LoadFloats(const Json& j, float* out, int count, LoadContext& ctx);

template <class V>
struct FieldCodec<
    V, std::enable_if_t<std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3> || std::is_same_v<V, Vector4>>> {
    static void Load(V& v, const Json& j, LoadContext& ctx) { LoadFloats(j, &v.x, sizeof(V) / sizeof(float), ctx); }
    static void Copy(const V& src, V& dst, const CloneContext&) { dst = src; }
};

template <>
struct FieldCodec<Color> {
    /// [r, g, b(, a)] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    static void Load(Color& c, const Json& j, LoadContext& ctx);
    static void Copy(const Color& s, Color& d, const CloneContext&) { d = s; }
};

template <>
struct FieldCodec<Quaternion> {
    /// Euler degrees [x, y, z], or [x, y, z, w].
    static void Load(Quaternion& q, const Json& j, LoadContext& ctx);
    static void Copy(const Quaternion& s, Quaternion& d, const CloneContext&) { d = s; }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static void Load(std::vector<E>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array, got " + j.dump());
            return;
        }
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) FieldCodec<E>::Load(v[i], j[i], ctx);
    }
    static void Copy(const std::vector<E>& s, std::vector<E>& d, const CloneContext& ctx) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<E>::Copy(s[i], d[i], ctx);
    }
};

/// References to objects of the same tree: "@Body/Hand" (a GameObject) or "@Body/Hand" for a
/// component field, which takes the first component of the field's type on that object.
/// Offers each component of `go` in order until `take` accepts one.
void ResolveComponentRef(GameObject* go, const std::function<bool(Component*)>& take);

template <class T>
struct FieldCodec<Ref<T>> {
    static void Load(Ref<T>& r, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            r.reset();
            return;
        }
        if (!j.is_string()) {
            ctx.Error("expected an object path, got " + j.dump());
            return;
        }
        ctx.DeferReference(j.get<std::string>(), [&r](GameObject* go) {
            if constexpr (std::is_same_v<T, GameObject>) {
                r = go;
            } else {
                r.reset();
                ResolveComponentRef(go, [&r](Component* c) {
                    if (auto* t = dynamic_cast<T*>(c)) {
                        r = t;
                        return true;
                    }
                    return false;
                });
            }
        });
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, const CloneContext& ctx) { d = static_cast<T*>(ctx.Remap(s.get())); }
};

template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static void Load(std::shared_ptr<A>& a, const Json& j, LoadContext& ctx) {
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            a.reset();
            return;
        }
        if (!j.is_string()) {
            ctx.Error("expected an asset name, got " + j.dump());
            return;
        }
        a = std::dynamic_pointer_cast<A>(ctx.LoadAsset(j.get<std::string>(), typeid(A)));
    }
    static void Copy(const std::shared_ptr<A>& s, std::shared_ptr<A>& d, const CloneContext&) { d = s; }
};

/// Plain structs held by value in a field register their own members the same way:
/// `static void Reflect(eng::StructReflector<S>& r) { r.Field("id", &S::id); }`.
template <class S>
class StructReflector {
public:
    template <class V>
    StructReflector& Field(const char* name, V S::*member) {
        loads.push_back([name, member](S& s, const Json& j, LoadContext& ctx) {
            if (auto it = j.find(name); it != j.end()) FieldCodec<V>::Load(s.*member, *it, ctx);
        });
        copies.push_back([member](const S& src, S& dst, const CloneContext& ctx) {
            FieldCodec<V>::Copy(src.*member, dst.*member, ctx);
        });
        return *this;
    }
    std::vector<std::function<void(S&, const Json&, LoadContext&)>> loads;
    std::vector<std::function<void(const S&, S&, const CloneContext&)>> copies;
};

template <class S>
struct FieldCodec<S, std::void_t<decltype(S::Reflect(std::declval<StructReflector<S>&>()))>> {
    static const StructReflector<S>& Table() {
        static const StructReflector<S> table = [] {
            StructReflector<S> r;
            S::Reflect(r);
            return r;
        }();
        return table;
    }
    static void Load(S& s, const Json& j, LoadContext& ctx) {
        if (!j.is_object()) {
            ctx.Error("expected an object, got " + j.dump());
            return;
        }
        for (auto& f : Table().loads) f(s, j, ctx);
    }
    static void Copy(const S& src, S& dst, const CloneContext& ctx) {
        for (auto& f : Table().copies) f(src, dst, ctx);
    }
};

// ---- per-type registration ----

template <class T>
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : info_(info) {}

    template <class V>
    Reflector& Field(const char* name, V T::*member) {
        info_.fields.push_back(FieldInfo{name,
                                         [member](Component& c, const Json& j, LoadContext& ctx) {
                                             FieldCodec<V>::Load(static_cast<T&>(c).*member, j, ctx);
                                         },
                                         [member](const Component& s, Component& d, const CloneContext& ctx) {
                                             FieldCodec<V>::Copy(static_cast<const T&>(s).*member,
                                                                 static_cast<T&>(d).*member, ctx);
                                         }});
        return *this;
    }

    /// A field set through accessors (for values kept behind a setter).
    template <class V, class Get, class Set>
    Reflector& Property(const char* name, Get get, Set set) {
        info_.fields.push_back(FieldInfo{name,
                                         [set](Component& c, const Json& j, LoadContext& ctx) {
                                             V v{};
                                             FieldCodec<V>::Load(v, j, ctx);
                                             std::invoke(set, static_cast<T&>(c), v);
                                         },
                                         [get, set](const Component& s, Component& d, const CloneContext& ctx) {
                                             V v{};
                                             FieldCodec<V>::Copy(std::invoke(get, static_cast<const T&>(s)), v, ctx);
                                             std::invoke(set, static_cast<T&>(d), v);
                                         }});
        return *this;
    }

    Reflector& Method(const char* name, void (T::*m)()) {
        return Add(name, [m](T& t, const MessageArg&) { (t.*m)(); });
    }
    Reflector& Method(const char* name, void (T::*m)(std::string)) {
        return Add(name, [m](T& t, const MessageArg& a) { (t.*m)(ArgAs<std::string>(a)); });
    }
    Reflector& Method(const char* name, void (T::*m)(const std::string&)) {
        return Add(name, [m](T& t, const MessageArg& a) { (t.*m)(ArgAs<std::string>(a)); });
    }
    Reflector& Method(const char* name, void (T::*m)(int)) {
        return Add(name, [m](T& t, const MessageArg& a) { (t.*m)(ArgAs<int>(a)); });
    }
    Reflector& Method(const char* name, void (T::*m)(float)) {
        return Add(name, [m](T& t, const MessageArg& a) { (t.*m)(ArgAs<float>(a)); });
    }

    /// Converts a message argument to the parameter type; a missing or other-typed argument gives the
    /// parameter's default, as an engine calling a method with the wrong argument would.
    template <class A>
    static A ArgAs(const MessageArg& a) {
        if (auto* v = std::get_if<A>(&a)) return *v;
        if constexpr (std::is_same_v<A, float>) {
            if (auto* i = std::get_if<int>(&a)) return float(*i);
        }
        if constexpr (std::is_same_v<A, int>) {
            if (auto* f = std::get_if<float>(&a)) return int(*f);
        }
        return A{};
    }

private:
    Reflector& Add(const char* name, std::function<void(T&, const MessageArg&)> fn) {
        info_.methods.push_back(
            MethodInfo{name, [fn](Component& c, const MessageArg& a) { fn(static_cast<T&>(c), a); }});
        return *this;
    }
    TypeInfo& info_;
};

template <class T>
const TypeInfo* TypeOf();

namespace detail {
template <class T>
concept HasReflect = requires(Reflector<T>& r) {
    T::Reflect(r);
};
template <class T>
concept DeclaresType = requires {
    T::StaticTypeName();
    typename T::BaseType;
};

/// From the type itself: a type that does not override OnTriggerStay has the base's empty one. A type may
/// answer for itself with `template <class U> static constexpr bool HearsTriggerStay()` (a base whose
/// OnTriggerStay only hands on to a hook of its own). An override out of reach counts as a listener.
template <class T>
constexpr bool HearsTriggerStay() {
    if constexpr (requires { T::template HearsTriggerStay<T>(); })
        return T::template HearsTriggerStay<T>();
    else if constexpr (requires { &T::OnTriggerStay; })
        return !std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)>;
    else
        return true;
}

/// As HearsTriggerStay, for Update, FixedUpdate and LateUpdate together; a type may answer with
/// `template <class U> static constexpr bool TakesFrameHooks()`.
template <class T>
constexpr bool TakesFrameHooks() {
    if constexpr (requires { T::template TakesFrameHooks<T>(); })
        return T::template TakesFrameHooks<T>();
    else if constexpr (requires {
                           &T::Update;
                           &T::FixedUpdate;
                           &T::LateUpdate;
                       })
        return !std::is_same_v<decltype(&T::Update), void (Component::*)()> ||
               !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()> ||
               !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    else
        return true;
}

template <class T>
TypeInfo* BuildType() {
    auto* info = new TypeInfo();  // lives for the process, like the types themselves
    info->name = T::StaticTypeName();
    if constexpr (!std::is_void_v<typename T::BaseType>) info->base = TypeOf<typename T::BaseType>();
    info->hearsTriggerStay = HearsTriggerStay<T>();
    info->takesFrameHooks = TakesFrameHooks<T>();
    info->cppType = typeid(T);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    // Only a type's own Reflect runs: an inherited one belongs to the base's table.
    if constexpr (HasReflect<T>) {
        if constexpr (std::is_same_v<decltype(&T::Reflect), void (*)(Reflector<T>&)>) {
            Reflector<T> r(*info);
            T::Reflect(r);
        }
    }
    TypeRegistry::Add(info);
    return info;
}
}  // namespace detail

/// The type's table, registered on first use; call it once at start-up for every type a prefab may name.
template <class T>
const TypeInfo* TypeOf() {
    static_assert(detail::DeclaresType<T>, "declare the type with ENG_TYPE(Class, BaseClass)");
    static const TypeInfo* info = detail::BuildType<T>();
    return info;
}

template <class T>
void RegisterType() {
    (void)TypeOf<T>();
}

}  // namespace eng

/// Declares a component type to the reflection table. Put it first in the class body; what follows
/// it is private until an access specifier says otherwise, as in any class.
#define ENG_TYPE(Class, BaseClass)                                                         \
public:                                                                                    \
    using BaseType [[maybe_unused]] = BaseClass;                                           \
    static const char* StaticTypeName() { return #Class; }                                 \
    const ::eng::TypeInfo* GetTypeInfo() const override { return ::eng::TypeOf<Class>(); } \
                                                                                           \
private:
