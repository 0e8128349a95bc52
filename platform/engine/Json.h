#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace eng {
using Json = nlohmann::json;                 ///< sorted keys
using OrderedJson = nlohmann::ordered_json;  ///< keys in insertion order, for records whose field order matters

/// Deep enough for every store and message; prefabs and scenes allow more (their object trees nest).
inline constexpr int kJsonMaxDepth = 64;

/// Whether arrays and objects in `text` nest deeper than `limit`. One pass, no recursion: a value nested
/// thousands deep costs a recursive copy or dump later, and overflows the stack when deep enough.
bool JsonNestsDeeper(std::string_view text, int limit = kJsonMaxDepth);

void LogJsonTooDeep(int limit);

struct JsonTooDeep : std::runtime_error {
    explicit JsonTooDeep(int limit)
        : std::runtime_error("JSON nests deeper than " + std::to_string(limit) + " levels") {}
};

/// J::parse that also refuses nesting deeper than `maxDepth` (throws JsonTooDeep).
template <class J = Json>
J ParseJson(std::string_view text, int maxDepth = kJsonMaxDepth) {
    if (JsonNestsDeeper(text, maxDepth)) throw JsonTooDeep(maxDepth);
    return J::parse(text);
}

/// As ParseJson, but a text that is malformed or too deep gives a discarded value (the latter with a
/// logged warning).
template <class J = Json>
J TryParseJson(std::string_view text, int maxDepth = kJsonMaxDepth) {
    if (JsonNestsDeeper(text, maxDepth)) {
        LogJsonTooDeep(maxDepth);
        return J(J::value_t::discarded);
    }
    return J::parse(text, nullptr, false);
}

/// `j` as a V when it holds one exactly. An integral V takes only whole numbers inside its range (3.7,
/// 1e30 and 2^63 are refused for an int, 3.0 is taken); a floating V takes finite numbers inside its
/// range. Returns false, leaving `out` alone, for anything else.
template <class V, class J>
bool JsonToNumber(const J& j, V& out) {
    static_assert(std::is_arithmetic_v<V> && !std::is_same_v<V, bool>);
    using L = std::numeric_limits<V>;
    if constexpr (std::is_integral_v<V>) {
        if (j.is_number_unsigned()) {
            const auto u = j.template get<uint64_t>();
            if (u > static_cast<uint64_t>(L::max())) return false;
            out = static_cast<V>(u);
            return true;
        }
        if (j.is_number_integer()) {
            const auto n = j.template get<int64_t>();
            if constexpr (std::is_signed_v<V>) {
                if (n < static_cast<int64_t>(L::min()) || n > static_cast<int64_t>(L::max())) return false;
            } else {
                if (n < 0 || static_cast<uint64_t>(n) > static_cast<uint64_t>(L::max())) return false;
            }
            out = static_cast<V>(n);
            return true;
        }
        if (j.is_number_float()) {
            const double d = j.template get<double>();
            // Both bounds are powers of two, so exact in a double.
            const double below = static_cast<double>(L::min());
            const double above = 2.0 * static_cast<double>(L::max() / 2 + 1);
            if (!std::isfinite(d) || d != std::trunc(d) || d < below || d >= above) return false;
            out = static_cast<V>(d);
            return true;
        }
        return false;
    } else {
        if (!j.is_number()) return false;
        const double d = j.template get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(L::max())) return false;
        out = static_cast<V>(d);
        return true;
    }
}

}  // namespace eng
