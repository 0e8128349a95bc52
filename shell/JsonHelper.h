#pragma once
// The game's JSON conversion for the settings store. A record lists its members once, properties
// first and then fields, in the order they are written:
//   template <class S, class V> static void Members(S& self, V&& v) { v("Level", self.Level); ... }
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Json.h"

namespace RKGame {

namespace json_detail {
struct Probe {
    template <class M>
    void operator()(const char*, M&) {}
};
template <class T>
concept Record = requires(T& t, Probe& p) {
    T::Members(t, p);
};
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class E>
struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V>
struct IsStringMap<std::map<std::string, V>> : std::true_type {};
}  // namespace json_detail

class JsonHelper {
public:
    template <class T>
    static std::string ToJson(const T& obj) {
        return Value(obj).dump();
    }

    /// A T whose members named in `json` are filled; the others keep their defaults. A text that is
    /// not JSON or nests too deeply, or a member of the wrong kind (a number outside the member's range
    /// or a fraction for a whole number included), throws std::runtime_error naming it.
    template <class T>
    static T ToObject(std::string_view json) {
        if (eng::JsonNestsDeeper(json)) throw eng::JsonTooDeep(eng::kJsonMaxDepth);
        eng::OrderedJson j = eng::OrderedJson::parse(json.begin(), json.end(), nullptr, false);
        if (j.is_discarded()) throw std::runtime_error("not JSON: " + std::string(json.substr(0, 64)));
        T obj{};
        Fill(j, obj, "");
        return obj;
    }

    /// Conversion by a runtime type is not supported.
    [[noreturn]] static void ToObject(const std::string& objectType, std::string_view json);

    template <class T>
    static eng::OrderedJson Value(const T& v) {
        if constexpr (json_detail::IsOptional<T>::value || json_detail::IsSharedPtr<T>::value) {
            return v ? Value(*v) : eng::OrderedJson(nullptr);  // a missing object or list is null
        } else if constexpr (json_detail::Record<T>) {
            eng::OrderedJson out = eng::OrderedJson::object();
            T::Members(v, [&out](const char* name, const auto& m) { out[name] = Value(m); });
            return out;
        } else if constexpr (json_detail::IsVector<T>::value) {
            eng::OrderedJson out = eng::OrderedJson::array();
            for (const auto& e : v) out.push_back(Value(e));
            return out;
        } else if constexpr (json_detail::IsStringMap<T>::value) {
            eng::OrderedJson out = eng::OrderedJson::object();
            for (const auto& [k, e] : v) out[k] = Value(e);
            return out;
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<std::underlying_type_t<T>>(v);
        } else {
            return v;
        }
    }

private:
    static std::string Brief(const eng::OrderedJson& j) {
        std::string s = j.dump(-1, ' ', false, eng::OrderedJson::error_handler_t::replace);
        return s.size() > 40 ? s.substr(0, 37) + "..." : s;
    }

    template <class T>
    static void Fill(const eng::OrderedJson& j, T& v, const std::string& where) {
        if constexpr (json_detail::IsOptional<T>::value) {
            if (j.is_null())
                v.reset();
            else
                Fill(j, v.emplace(), where);
        } else if constexpr (json_detail::IsSharedPtr<T>::value) {
            if (j.is_null()) {
                v.reset();
            } else {
                v = std::make_shared<typename T::element_type>();
                Fill(j, *v, where);
            }
        } else if constexpr (json_detail::Record<T>) {
            if (!j.is_object()) throw std::runtime_error("expected an object at '" + where + "'");
            T::Members(v, [&j, &where](const char* name, auto& m) {
                using M = std::remove_cvref_t<decltype(m)>;
                auto it = j.find(name);
                if (it == j.end()) return;
                if (it->is_null()) {
                    // A list or object we never write as null: taking it as empty would lose its contents.
                    if constexpr (json_detail::Record<M> || json_detail::IsVector<M>::value ||
                                  json_detail::IsStringMap<M>::value)
                        throw std::runtime_error("null where a list or object belongs at '" + where + "/" + name + "'");
                    return;
                }
                Fill(*it, m, where + "/" + name);
            });
        } else if constexpr (json_detail::IsVector<T>::value) {
            if (!j.is_array()) throw std::runtime_error("expected an array at '" + where + "'");
            v.clear();
            for (size_t i = 0; i < j.size(); ++i) Fill(j[i], v.emplace_back(), where + "/" + std::to_string(i));
        } else if constexpr (json_detail::IsStringMap<T>::value) {
            if (!j.is_object()) throw std::runtime_error("expected an object at '" + where + "'");
            v.clear();
            for (auto it = j.begin(); it != j.end(); ++it) Fill(it.value(), v[it.key()], where + "/" + it.key());
        } else {
            if constexpr (std::is_enum_v<T> || (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)) {
                using N = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                                      std::type_identity<T>>::type;
                N n{};
                if (!eng::JsonToNumber(j, n))
                    throw std::runtime_error("bad value at '" + where + "': " + Brief(j) +
                                             " is not a number this field holds");
                v = static_cast<T>(n);
            } else {
                try {
                    v = j.get<T>();
                } catch (const std::exception& e) {
                    throw std::runtime_error("bad value at '" + where + "': " + e.what());
                }
            }
        }
    }
};

}  // namespace RKGame
