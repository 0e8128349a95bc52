/*
 * Stores each value as a std::any in a map sorted by name. Set creates or replaces an entry and
 * may change its type, while a typed read succeeds only for exactly the stored type.
 */
#pragma once
// Named values of any type, read back with the type they were written with (state-machine and
// procedure data).
#include <any>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace gf {

class Variables {
public:
    bool Has(std::string_view name) const { return values_.find(name) != values_.end(); }

    // Text other than std::string is stored as a std::string, so Set("a", "b") owns its characters
    // and is read back with TryGet<std::string>, not as a const char*.
    template <class T>
    void Set(std::string_view name, T value) {
        using V = std::conditional_t<std::is_convertible_v<T, std::string_view> &&
                                         !std::is_same_v<std::decay_t<T>, std::string>,
                                     std::string, std::decay_t<T>>;
        auto it = values_.find(name);
        if (it == values_.end())
            values_.emplace(std::string(name), std::any(V(std::move(value))));
        else
            it->second = V(std::move(value));
    }

    /// The value when it exists and was written as a T.
    template <class T>
    std::optional<T> TryGet(std::string_view name) const {
        auto it = values_.find(name);
        if (it == values_.end()) return std::nullopt;
        // The pointer form of any_cast gives null on a type mismatch instead of throwing; a stored
        // int is not found as a float.
        if (auto* v = std::any_cast<T>(&it->second)) return *v;
        return std::nullopt;
    }
    // The default covers both a missing name and a value of another type.
    template <class T>
    T Get(std::string_view name, T defaultValue = T{}) const {
        auto v = TryGet<T>(name);
        return v ? *v : defaultValue;
    }
    // The pointer stays valid until the entry is removed or the map is cleared or destroyed; a
    // later Set changes the value behind it.
    const std::any* Find(std::string_view name) const {
        auto it = values_.find(name);
        return it == values_.end() ? nullptr : &it->second;
    }

    bool Remove(std::string_view name) {
        auto it = values_.find(name);
        if (it == values_.end()) return false;
        values_.erase(it);
        return true;
    }
    void Clear() { values_.clear(); }
    size_t Count() const { return values_.size(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& [k, v] : values_) out.push_back(k);
        return out;
    }

private:
    // The transparent comparator lets a string_view be looked up without building a std::string.
    std::map<std::string, std::any, std::less<>> values_;
};

}  // namespace gf
