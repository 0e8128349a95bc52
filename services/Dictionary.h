#pragma once
// The game side's loosely typed values and string-keyed dictionaries, as tracking records and the
// SDK's extra-information maps carry them. Keys keep the order they were first added in.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Json.h"

namespace RKGame {

class Dictionary;

/// A boxed value: null, text, a 32- or 64-bit integer, a 32- or 64-bit float, a boolean or a nested dictionary.
class BoxedValue {
public:
    using Storage =
        std::variant<std::nullptr_t, std::string, int32_t, int64_t, float, double, bool, std::shared_ptr<Dictionary>>;

    BoxedValue() : v_(nullptr) {}
    BoxedValue(std::nullptr_t) : v_(nullptr) {}
    BoxedValue(std::string s) : v_(std::move(s)) {}
    BoxedValue(const char* s) : v_(std::string(s ? s : "")) {}
    BoxedValue(std::string_view s) : v_(std::string(s)) {}
    BoxedValue(int32_t i) : v_(i) {}
    BoxedValue(int64_t i) : v_(i) {}
    BoxedValue(float f) : v_(f) {}
    BoxedValue(double d) : v_(d) {}
    BoxedValue(bool b) : v_(b) {}
    BoxedValue(Dictionary d);
    BoxedValue(std::shared_ptr<Dictionary> d);

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(v_); }
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(v_);
    }
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&v_);
    }
    const Storage& storage() const { return v_; }

    /// The value as the game writes it into a record: integers in decimal, 32-bit floats with up to
    /// seven significant digits and 64-bit ones with up to fifteen, booleans as "True" or "False",
    /// null as empty text, a dictionary as compact JSON.
    std::string ToText() const;
    eng::OrderedJson ToJson() const;

private:
    Storage v_;
};

class Dictionary {
public:
    using Entry = std::pair<std::string, BoxedValue>;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);

    /// Sets `key`, in place when it is there, at the end otherwise.
    void Set(std::string key, BoxedValue value);
    /// Adds a new key; false (and nothing changed) when the key is already there.
    bool Add(std::string key, BoxedValue value);
    const BoxedValue* Find(std::string_view key) const;
    void Clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    eng::OrderedJson ToJson() const;

private:
    std::vector<Entry> entries_;
};

/// Decimal text of a float with at most `digits` significant digits and no exponent for
/// ordinary magnitudes (12.5, 0.001, 1234567).
std::string FormatReal(double value, int digits);

}  // namespace RKGame
