#pragma once
// Text lists and small text helpers. The comma forms of Split and CollectionToDelimitedString are
// the formats of the stored preference collections.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace RKGame {

class StringUtils {
public:
    static const std::vector<std::string> EmptyStrings;

    static std::vector<std::string> Split(std::string_view s, std::string_view delimiters, bool trimTokens,
                                          bool ignoreEmptyTokens);
    /// `quoteChars` holds pairs of opening and closing characters; no delimiter splits inside them.
    static std::vector<std::string> Split(std::string_view s, std::string_view delimiters, bool trimTokens,
                                          bool ignoreEmptyTokens, std::string_view quoteChars);
    /// The stored collections' reader: nothing after the first double quote is split.
    static std::vector<std::string> CommaDelimitedListToStringList(std::string_view s);
    static std::vector<std::string> DelimitedListToStringList(std::string_view input, std::string_view delimiter);
    static std::vector<std::string> QuoteDelimitedListToStringList(std::string_view s, char quoteChar, char delimiter,
                                                                   bool trim);

    /// Element texts joined by the delimiter; an empty collection gives "".
    template <class C>
    static std::string CollectionToDelimitedString(const C& c, std::string_view delimiter) {
        std::string out;
        bool first = true;
        for (const auto& e : c) {
            if (!first) out += delimiter;
            first = false;
            AppendText(out, e);
        }
        return out;
    }
    /// "null" for a missing collection.
    template <class C>
    static std::string CollectionToDelimitedString(const C* c, std::string_view delimiter) {
        return c ? CollectionToDelimitedString(*c, delimiter) : "null";
    }
    /// The stored collections' writer (no escaping).
    template <class C>
    static std::string CollectionToCommaDelimitedString(const C& c) {
        return CollectionToDelimitedString(c, ",");
    }
    template <class C>
    static std::string ArrayToDelimitedString(const C& array, std::string_view delimiter) {
        return CollectionToDelimitedString(array, delimiter);
    }
    template <class C>
    static std::string ArrayToCommaDelimitedString(const C& array) {
        return CollectionToDelimitedString(array, ",");
    }

    static bool HasLength(std::string_view s) { return !s.empty(); }
    static bool HasText(std::string_view s);
    /// White space only counts as empty.
    static bool IsNullOrEmpty(std::string_view s) { return !HasText(s); }
    static std::optional<std::string> GetTextOrNull(std::string_view s);
    static std::string StripFirstAndLastCharacter(std::string_view s);
    static std::string Surround(std::string_view fix, std::string_view target);
    static std::string Surround(std::string_view prefix, std::string_view target, std::string_view suffix);
    /// "\t", "\r", "\n" and "\\" to the characters; any other backslash stays.
    static std::string ConvertEscapedCharacters(std::string_view s);
    static std::string UnQuote(std::string_view s);
    static std::string CombineStringWithCount(std::string_view value, int count);
    static bool TryParsingCombinedStringWithCount(std::string_view combined, std::string& value, int& count);

    static std::string ToUniString(bool value);
    static std::string ToUniString(int16_t value);
    static std::string ToUniString(int32_t value);
    static std::string ToUniString(int64_t value);
    static std::string ToUniString(float value);  ///< shortest text that reads back the same
    static std::string ToUniString(double value);

    static std::string Trim(std::string_view s);

private:
    static void AppendText(std::string& out, std::string_view s) { out += s; }
    static void AppendText(std::string& out, const char* s) {
        if (s) out += s;
    }
    template <class T>
    static void AppendText(std::string& out, const std::optional<T>& v) {
        if (v) AppendText(out, *v);
    }
    template <class T>
    requires std::is_arithmetic_v<T>
    static void AppendText(std::string& out, T v) {
        if constexpr (std::is_same_v<T, bool>)
            out += v ? "True" : "False";
        else if constexpr (std::is_same_v<T, char>)
            out += v;
        else if constexpr (std::is_floating_point_v<T>)
            out += ToUniString(v);
        else
            out += std::to_string(v);
    }
};

/// Two collection helpers.
class LinqExtensions {
public:
    template <class C>
    static bool IsNullOrEmpty(const C* list) {
        return !list || list->empty();
    }
    template <class C>
    static bool IsNullOrEmpty(const C& list) {
        return list.empty();
    }
    template <class Set, class Seq>
    static void AddRange(Set& set, const Seq& sequence) {
        for (const auto& e : sequence) set.insert(e);
    }
};

}  // namespace RKGame
