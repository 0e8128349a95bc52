/*
 * Converts loosely typed values to text and to JSON, and keeps dictionary entries in a vector that
 * is searched from the front. Both conversions visit the variant with one overload per
 * alternative, so a new alternative has to be handled in both. Nested dictionaries recurse through
 * Dictionary::ToJson.
 */
#include "services/Dictionary.h"

#include <cmath>
#include <cstdio>

namespace RKGame {

// Non-finite values are named first because printf would spell them differently. "%g" drops
// trailing zeros and changes to an exponent once the number needs more integer digits than
// allowed: with 7 digits, 1234567 stays as it is and 12345678 becomes 1.234568e+07.
std::string FormatReal(double value, int digits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    return buf;
}

BoxedValue::BoxedValue(Dictionary d) : v_(std::make_shared<Dictionary>(std::move(d))) {}
// A null pointer is stored as the null alternative, so the visitors can dereference a stored
// dictionary without a check.
BoxedValue::BoxedValue(std::shared_ptr<Dictionary> d) {
    if (d)
        v_ = std::move(d);
    else
        v_ = nullptr;
}

std::string BoxedValue::ToText() const {
    struct V {
        std::string operator()(std::nullptr_t) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return FormatReal(f, 7); }
        std::string operator()(double d) const { return FormatReal(d, 15); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(const std::shared_ptr<Dictionary>& d) const { return d->ToJson().dump(); }
    };
    return std::visit(V{}, v_);
}

eng::OrderedJson BoxedValue::ToJson() const {
    struct V {
        eng::OrderedJson operator()(std::nullptr_t) const { return nullptr; }
        eng::OrderedJson operator()(const std::string& s) const { return s; }
        eng::OrderedJson operator()(int32_t i) const { return i; }
        eng::OrderedJson operator()(int64_t i) const { return i; }
        eng::OrderedJson operator()(float f) const {
            // JSON has no NaN or infinity, so these become strings. A finite float is widened to
            // double, so 0.1f is stored as about 0.10000000149, whereas ToText gives "0.1".
            return std::isfinite(f) ? eng::OrderedJson(double(f)) : eng::OrderedJson(FormatReal(f, 7));
        }
        eng::OrderedJson operator()(double d) const {
            return std::isfinite(d) ? eng::OrderedJson(d) : eng::OrderedJson(FormatReal(d, 15));
        }
        eng::OrderedJson operator()(bool b) const { return b; }
        eng::OrderedJson operator()(const std::shared_ptr<Dictionary>& d) const { return d->ToJson(); }
    };
    return std::visit(V{}, v_);
}

// Going through Set means a repeated key keeps its first position and takes its last value: a=1,
// b=2, a=3 gives a=3, b=2.
Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    for (auto& [k, v] : entries) Set(k, v);
}

void Dictionary::Set(std::string key, BoxedValue value) {
    for (auto& e : entries_)
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    entries_.emplace_back(std::move(key), std::move(value));
}

bool Dictionary::Add(std::string key, BoxedValue value) {
    if (Find(key)) return false;
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
}

// The pointer leads into the vector, so a later Set, Add or Clear can invalidate it; use it before
// changing the dictionary.
const BoxedValue* Dictionary::Find(std::string_view key) const {
    for (auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

eng::OrderedJson Dictionary::ToJson() const {
    auto j = eng::OrderedJson::object();
    for (auto& [k, v] : entries_) j[k] = v.ToJson();
    return j;
}

}  // namespace RKGame
