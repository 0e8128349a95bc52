#pragma once
// Typed C++ callables seen from the Java side: a method, constructor or proxy handler keeps its
// parameter kinds, so a call by name picks the overload whose parameters fit the arguments best.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "android/JavaValue.h"

namespace eng::java {

enum class JavaKind { Void, Boolean, Int, Long, Float, Double, String, Object, Any };
const char* KindName(JavaKind k);

/// How an argument fits a parameter of type T: Match gives a cost (lower is closer, -1 does not fit);
/// From converts an argument that fits.
template <class T>
struct ArgTraits;

template <>
struct ArgTraits<bool> {
    static constexpr JavaKind kind = JavaKind::Boolean;
    static int Match(const JavaValue& v) { return v.Is<bool>() ? 0 : -1; }
    static bool From(const JavaValue& v) { return v.As<bool>(); }
};
template <>
struct ArgTraits<int32_t> {
    static constexpr JavaKind kind = JavaKind::Int;
    static int Match(const JavaValue& v) { return v.Is<int32_t>() ? 0 : -1; }
    static int32_t From(const JavaValue& v) { return v.As<int32_t>(); }
};
template <>
struct ArgTraits<int64_t> {
    static constexpr JavaKind kind = JavaKind::Long;
    static int Match(const JavaValue& v) { return v.Is<int64_t>() ? 0 : v.Is<int32_t>() ? 1 : -1; }
    static int64_t From(const JavaValue& v) { return v.Is<int64_t>() ? v.As<int64_t>() : v.As<int32_t>(); }
};
template <>
struct ArgTraits<float> {
    static constexpr JavaKind kind = JavaKind::Float;
    static int Match(const JavaValue& v) { return v.Is<float>() ? 0 : v.Is<int32_t>() ? 2 : v.Is<int64_t>() ? 3 : -1; }
    static float From(const JavaValue& v) {
        if (v.Is<float>()) return v.As<float>();
        return v.Is<int32_t>() ? float(v.As<int32_t>()) : float(v.As<int64_t>());
    }
};
template <>
struct ArgTraits<double> {
    static constexpr JavaKind kind = JavaKind::Double;
    static int Match(const JavaValue& v) {
        return v.Is<double>() ? 0 : v.Is<float>() ? 1 : v.Is<int32_t>() ? 2 : v.Is<int64_t>() ? 3 : -1;
    }
    static double From(const JavaValue& v) {
        if (v.Is<double>()) return v.As<double>();
        if (v.Is<float>()) return v.As<float>();
        return v.Is<int32_t>() ? double(v.As<int32_t>()) : double(v.As<int64_t>());
    }
};
template <>
struct ArgTraits<std::string> {
    static constexpr JavaKind kind = JavaKind::String;
    static int Match(const JavaValue& v) { return v.Is<std::string>() ? 0 : v.IsNull() ? 1 : -1; }
    static std::string From(const JavaValue& v) { return v.IsNull() ? std::string() : v.As<std::string>(); }
};
/// java.lang.Object: anything fits, at the highest cost, so a typed overload wins.
template <>
struct ArgTraits<JavaValue> {
    static constexpr JavaKind kind = JavaKind::Object;
    static int Match(const JavaValue&) { return 5; }
    static JavaValue From(const JavaValue& v) { return v; }
};
/// A reference to an instance of a simulated class T (or null).
template <class T>
requires std::derived_from<T, JObject>
struct ArgTraits<std::shared_ptr<T>> {
    static constexpr JavaKind kind = JavaKind::Object;
    static int Match(const JavaValue& v) {
        if (v.IsNull()) return 2;
        auto* o = v.object();
        if (!o) return -1;
        if constexpr (std::is_same_v<T, JObject>)
            return 1;
        else
            return dynamic_cast<T*>(o->get()) ? 0 : -1;
    }
    static std::shared_ptr<T> From(const JavaValue& v) {
        auto* o = v.object();
        if (!o) return nullptr;
        if constexpr (std::is_same_v<T, JObject>)
            return *o;
        else
            return std::dynamic_pointer_cast<T>(*o);
    }
};

/// The kind of a result: that of a parameter of the same type, or Void.
template <class R>
struct RetTraits {
    static constexpr JavaKind kind = ArgTraits<R>::kind;
};
template <>
struct RetTraits<void> {
    static constexpr JavaKind kind = JavaKind::Void;
};

/// One callable member: its signature and how to run it. `self` is null for statics and handlers.
struct Callable {
    std::vector<JavaKind> params;
    JavaKind returns = JavaKind::Void;
    std::function<int(std::span<const JavaValue>)> score;
    std::function<JavaValue(JObject* self, std::span<const JavaValue>)> invoke;

    /// "(int, String) -> boolean", for messages.
    std::string Signature(std::string_view name) const;
};

namespace detail {
template <class F>
struct FnTraits : FnTraits<decltype(&std::decay_t<F>::operator())> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const> {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
};

template <class T>
using Plain = std::remove_cvref_t<T>;

template <class... A, size_t... I>
int ScoreArgs(std::span<const JavaValue> args, std::index_sequence<I...>) {
    if (args.size() != sizeof...(A)) return -1;
    int total = 0;
    bool ok = true;
    auto add = [&](int s) {
        if (s < 0)
            ok = false;
        else
            total += s;
    };
    (add(ArgTraits<Plain<A>>::Match(args[I])), ...);
    (void)add;
    return ok ? total : -1;
}

template <class T>
requires std::constructible_from<JavaValue, T&&> JavaValue ResultValue(T&& v) { return JavaValue(std::forward<T>(v)); }

template <class R, class Call>
JavaValue Wrap(Call&& call) {
    if constexpr (std::is_void_v<R>) {
        call();
        return {};
    } else {
        return ResultValue(call());  // found by argument lookup for the bridge's own types
    }
}

template <class F, class R, class... A, size_t... I>
Callable Build(F f, std::index_sequence<I...> seq) {
    Callable c;
    c.params = {ArgTraits<Plain<A>>::kind...};
    c.returns = RetTraits<Plain<R>>::kind;
    c.score = [seq](std::span<const JavaValue> args) { return ScoreArgs<A...>(args, seq); };
    c.invoke = [f = std::move(f)](JObject*, std::span<const JavaValue> args) mutable {
        return Wrap<R>([&]() -> decltype(auto) { return f(ArgTraits<Plain<A>>::From(args[I])...); });
    };
    return c;
}

template <class F, class R, class Tuple>
struct Unpack;
template <class F, class R, class... A>
struct Unpack<F, R, std::tuple<A...>> {
    static Callable Static(F f) { return Build<F, R, A...>(std::move(f), std::index_sequence_for<A...>{}); }
};
template <class F, class R, class Tuple>
struct UnpackMember;
template <class F, class R, class SelfRef, class... A>
struct UnpackMember<F, R, std::tuple<SelfRef, A...>> {
    using Self = Plain<SelfRef>;
    static_assert(std::is_lvalue_reference_v<SelfRef> && std::derived_from<Self, JObject>,
                  "an instance method takes its object (a JObject subclass) by reference first");
    static Callable Member(F f);
};
}  // namespace detail

/// The error of an instance method called on an object of another class.
JavaThrowable WrongReceiver(const JObject* self);

/// A callable whose parameters come from the lambda's or function's own signature.
template <class F>
Callable MakeCallable(F f) {
    using T = detail::FnTraits<F>;
    return detail::Unpack<F, typename T::Ret, typename T::Args>::Static(std::move(f));
}

/// An instance method: the first parameter is the receiver, `Self&` for a JObject subclass.
template <class F>
Callable MakeMemberCallable(F f) {
    using T = detail::FnTraits<F>;
    return detail::UnpackMember<F, typename T::Ret, typename T::Args>::Member(std::move(f));
}

namespace detail {
template <class F, class R, class SelfRef, class... A>
Callable UnpackMember<F, R, std::tuple<SelfRef, A...>>::Member(F f) {
    Callable c;
    c.params = {ArgTraits<Plain<A>>::kind...};
    c.returns = RetTraits<Plain<R>>::kind;
    c.score = [](std::span<const JavaValue> args) { return ScoreArgs<A...>(args, std::index_sequence_for<A...>{}); };
    c.invoke = [f = std::move(f)](JObject* self, std::span<const JavaValue> args) mutable {
        auto* typed = dynamic_cast<Self*>(self);
        if (!typed) throw WrongReceiver(self);
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return Wrap<R>([&]() -> decltype(auto) { return f(*typed, ArgTraits<Plain<A>>::From(args[I])...); });
        }
        (std::index_sequence_for<A...>{});
    };
    return c;
}
}  // namespace detail

}  // namespace eng::java
