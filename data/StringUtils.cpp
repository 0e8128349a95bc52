/*
 * Cuts delimited text into lists and does small conversions on strings. The scanner in the
 * five-argument Split serves the four-argument form, the comma and delimiter lists and the parser
 * of counted strings, which differ in the trim, empty-token and quote choices they pass.
 * QuoteDelimitedListToStringList runs its own scan, with other rules for quotes and for an empty
 * end. White space means the six characters of IsSpace throughout, so Trim, HasText and the count
 * parser agree on it.
 */
#include "data/StringUtils.h"

#include <charconv>
#include <cctype>

namespace RKGame {
namespace {
// Unlike std::isspace, this does not depend on the locale and is defined for negative char values.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

const std::vector<std::string> StringUtils::EmptyStrings;

std::string StringUtils::Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return std::string(s);
}

std::vector<std::string> StringUtils::Split(std::string_view s, std::string_view delimiters, bool trimTokens,
                                            bool ignoreEmptyTokens) {
    return Split(s, delimiters, trimTokens, ignoreEmptyTokens, {});
}

std::vector<std::string> StringUtils::Split(std::string_view s, std::string_view delimiters, bool trimTokens,
                                            bool ignoreEmptyTokens, std::string_view quoteChars) {
    // Without delimiters the text comes back as one token, neither trimmed nor dropped when empty.
    if (delimiters.empty()) return {std::string(s)};
    std::vector<std::string> tokens;
    auto add = [&](std::string_view piece) {
        // Trimming comes before the empty test, so with both flags on a token of blanks is dropped
        // too.
        std::string token = trimTokens ? Trim(piece) : std::string(piece);
        if (token.empty() && ignoreEmptyTokens) return;
        tokens.push_back(std::move(token));
    };
    size_t start = 0;
    int depth = 0;
    char open = 0, close = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (depth == 0) {
            // Each character of the set is a delimiter on its own: "a,b;c" with ",;" gives a, b
            // and c.
            if (delimiters.find(c) != std::string_view::npos) {
                add(s.substr(start, i - start));
                start = i + 1;
                continue;
            }
            // Characters are read in pairs, so an odd last one is ignored. The quote characters
            // themselves stay in the token.
            for (size_t q = 0; q + 1 < quoteChars.size(); q += 2) {
                if (quoteChars[q] == c) {
                    open = c;
                    close = quoteChars[q + 1];
                    depth = 1;
                    break;
                }
            }
        } else if (c == open) {
            ++depth;  // with equal open and close characters a stretch never ends
        } else if (c == close) {
            --depth;
        }
    }
    // The piece after the last delimiter counts even when empty: "a," gives "a" and "", and empty
    // input gives one empty token unless empty ones are ignored.
    add(s.substr(start));
    return tokens;
}

std::vector<std::string> StringUtils::CommaDelimitedListToStringList(std::string_view s) {
    // For example a,"b,c",d gives two tokens, a and "b,c",d, because the second quote counts as
    // another opening.
    return Split(s, ",", false, false, "\"\"");
}

std::vector<std::string> StringUtils::DelimitedListToStringList(std::string_view input, std::string_view delimiter) {
    if (delimiter.empty()) return {std::string(input)};
    // The delimiter is used as a set of characters: "ab" splits at every a and at every b.
    return Split(input, delimiter, false, false);
}

std::vector<std::string> StringUtils::QuoteDelimitedListToStringList(std::string_view s, char quoteChar, char delimiter,
                                                                     bool trim) {
    std::vector<std::string> tokens;
    if (s.empty()) return tokens;
    size_t start = 0, pos = 0;
    bool inside = false;
    // Each turn finds the next delimiter and quote from pos, while start stays at the token's
    // beginning. A quote that comes first flips inside, and a delimiter met inside is stepped
    // over.
    while (true) {
        const size_t d = s.find(delimiter, pos);
        const size_t q = s.find(quoteChar, pos);
        if (d == std::string_view::npos) {
            std::string_view rest = s.substr(start);
            // Emptiness is tested before trimming: "a," gives one token, unlike Split, while "a, "
            // with trim gives "a" and "". An unclosed quote puts all the remaining text here.
            if (!rest.empty()) tokens.push_back(trim ? Trim(rest) : std::string(rest));
            break;
        }
        if (q != std::string_view::npos && q < d) {
            inside = !inside;
            pos = q + 1;
            continue;
        }
        if (inside) {
            pos = d + 1;
            continue;
        }
        std::string_view token = s.substr(start, d - start);
        tokens.push_back(trim ? Trim(token) : std::string(token));
        start = pos = d + 1;
        inside = false;
    }
    return tokens;
}

bool StringUtils::HasText(std::string_view s) {
    for (char c : s)
        if (!IsSpace(c)) return true;
    return false;
}

std::optional<std::string> StringUtils::GetTextOrNull(std::string_view s) {
    if (!HasText(s)) return std::nullopt;
    return std::string(s);
}

std::string StringUtils::StripFirstAndLastCharacter(std::string_view s) {
    // Two characters or fewer leave nothing; the test also keeps the unsigned size - 2 from
    // wrapping.
    return s.size() > 2 ? std::string(s.substr(1, s.size() - 2)) : std::string();
}

std::string StringUtils::Surround(std::string_view fix, std::string_view target) { return Surround(fix, target, fix); }

std::string StringUtils::Surround(std::string_view prefix, std::string_view target, std::string_view suffix) {
    std::string out(prefix);
    out += target;
    out += suffix;
    return out;
}

std::string StringUtils::ConvertEscapedCharacters(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has no partner and is kept.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char n = s[i + 1];
        switch (n) {
            case 't':
                out += '\t';
                ++i;
                break;
            case 'r':
                out += '\r';
                ++i;
                break;
            case 'n':
                out += '\n';
                ++i;
                break;
            case '\\':
                out += '\\';
                ++i;
                break;
            // i stays put, so the next turn copies the character after the backslash.
            default: out += '\\'; break;
        }
    }
    return out;
}

std::string StringUtils::UnQuote(std::string_view s) {
    if (!HasText(s)) return {};
    std::string t = Trim(s);
    // The size test keeps a lone quote character from counting as both ends.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    std::string undoubled;
    for (size_t i = 0; i < t.size(); ++i) {
        undoubled += t[i];
        // A doubled quote collapses to one: say ""hi"" becomes say "hi", and three in a row leave
        // two.
        if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '"') ++i;
    }
    // Trimming again after the escapes also removes white space they produced, such as a final \n.
    return Trim(ConvertEscapedCharacters(undoubled));
}

// A count of 1 is left out: "wood" with 3 gives "wood=3", with 1 just "wood", which the parser
// reads back as 1.
std::string StringUtils::CombineStringWithCount(std::string_view value, int count) {
    if (count == 1) return std::string(value);
    return std::string(value) + "=" + std::to_string(count);
}

bool StringUtils::TryParsingCombinedStringWithCount(std::string_view combined, std::string& value, int& count) {
    if (combined.empty()) {
        value = std::string(combined);
        count = 0;
        return false;
    }
    const auto parts = Split(combined, "=", false, false);
    // Empty tokens are kept by this Split, so there is at least one part.
    value = parts[0];
    if (parts.size() == 1) {
        count = 1;
        return true;
    }
    // Parts after a second equals sign are ignored: "a=2=9" gives "a" and 2.
    std::string_view n = parts[1];
    while (!n.empty() && IsSpace(n.front())) n.remove_prefix(1);
    while (!n.empty() && IsSpace(n.back())) n.remove_suffix(1);
    // std::from_chars takes a minus sign but refuses a plus.
    if (!n.empty() && n.front() == '+') n.remove_prefix(1);
    count = 0;
    auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
    // The whole part has to be a number: "a=3x" fails with count 0, though value already holds
    // "a".
    if (n.empty() || ec != std::errc() || end != n.data() + n.size()) {
        count = 0;
        return false;
    }
    return true;
}

// Lower case, unlike the "True" and "False" that CollectionToDelimitedString writes for bool
// elements.
std::string StringUtils::ToUniString(bool value) { return value ? "true" : "false"; }
std::string StringUtils::ToUniString(int16_t value) { return std::to_string(value); }
std::string StringUtils::ToUniString(int32_t value) { return std::to_string(value); }
std::string StringUtils::ToUniString(int64_t value) { return std::to_string(value); }

std::string StringUtils::ToUniString(float value) {
    char buf[64];
    // std::to_chars ignores the locale, so the decimal mark is a point everywhere. It writes no
    // terminator, hence the end pointer below.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string StringUtils::ToUniString(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace RKGame
