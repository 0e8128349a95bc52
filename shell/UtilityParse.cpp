/*
 * Reads numbers and booleans from text, giving the caller's default when the text does not fit.
 * The integer and float parsers share ParseWhole, which demands that the whole trimmed text be
 * consumed; parseObjInt finds out what a std::any holds and mostly goes on through parseInt.
 */
#include "shell/UtilityParse.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <string>

namespace RKGame::Utility::Parse {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

template <class T>
bool ParseWhole(std::string_view text, T& out) {
    text = Trim(text);
    // from_chars accepts no leading plus, so "+5" is read as "5". "+-5" keeps its plus and fails
    // instead of becoming -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Both tests are needed: "12ab" converts 12 without an error but stops early, while an
    // out-of-range number is consumed whole and sets ec.
    return ec == std::errc() && ptr == end;
}

}  // namespace

int32_t parseInt(std::string_view text, int32_t defaultValue) {
    int32_t v;
    return ParseWhole(text, v) ? v : defaultValue;
}

uint8_t parseByte(std::string_view text, uint8_t defaultValue) {
    int32_t v;
    // The range is checked before the narrowing cast, so "256" and "-1" give the default, not 0
    // and 255.
    return ParseWhole(text, v) && v >= 0 && v <= 255 ? uint8_t(v) : defaultValue;
}

int64_t parseLong(std::string_view text, int64_t defaultValue) {
    int64_t v;
    return ParseWhole(text, v) ? v : defaultValue;
}

float parseFloat(std::string_view text, float defaultValue) {
    float v;
    return ParseWhole(text, v) ? v : defaultValue;
}

bool parseBool(std::string_view text, bool defaultValue) {
    text = Trim(text);
    auto is = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (is("true")) return true;
    if (is("false")) return false;
    return defaultValue;
}

int32_t parseObjInt(const std::any& obj, int32_t defaultValue) {
    if (!obj.has_value()) return defaultValue;
    if (auto* s = std::any_cast<std::string>(&obj)) return parseInt(*s, defaultValue);
    if (auto* s = std::any_cast<const char*>(&obj)) return *s ? parseInt(*s, defaultValue) : defaultValue;
    if (auto* i = std::any_cast<int32_t>(&obj)) return *i;
    // Going through text applies the int32_t range: 3000000000 gives the default instead of being
    // cut.
    if (auto* l = std::any_cast<int64_t>(&obj)) return parseInt(std::to_string(*l), defaultValue);
    if (auto* b = std::any_cast<bool>(&obj)) return parseInt(*b ? "True" : "False", defaultValue);
    return defaultValue;
}

}  // namespace RKGame::Utility::Parse
