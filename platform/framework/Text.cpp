/*
 * Writes values into text through brace formats such as "{0,8:N2}", and parses and splits text.
 * FormatArgs reads the items and calls FormatValue for each; a finite number that needs decimal
 * places becomes a Decimal, which Fixed, Picture or General hands to Render, the one place that
 * rounds. Damaged format text throws FormatError, while the TryParse functions answer bad input
 * with nullopt. Trim, Split and SplitLines return views into the caller's text, which must outlive
 * them.
 */
#include "framework/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace gf::Text {
namespace {

// Bounds of a format item's numbers: a width or index past them is a damaged text, not a request.
constexpr int kMaxFormatNumber = 1'000'000;

// A number as decimal digits: value = 0.d1d2d3... * 10^intDigits (digits without a leading zero,
// "0" for zero).
struct Decimal {
    // May be set for zero too, since -0.0 has its sign bit set; the writing functions drop the
    // minus when only zeros are shown.
    bool negative = false;
    std::string digits = "0";
    // Zero or negative for small values: 12.5 is "125" with 2, while 0.05 is "5" with -1.
    int intDigits = 1;
    bool integral = false;  ///< came from an integer type

    bool IsZero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

Decimal FromUnsigned(uint64_t v, bool negative) {
    Decimal d;
    d.negative = negative;
    d.digits = std::to_string(v);
    d.intDigits = static_cast<int>(d.digits.size());
    d.integral = true;
    return d;
}

// The value must be finite, so callers go through IsNonFinite first. Being a template, it gets the
// shortest digits for the actual type: 0.1f gives "1", not the long tail it would show once
// widened to double.
template <class F>
Decimal FromFloating(F v) {
    Decimal d;
    d.negative = std::signbit(v);
    v = std::fabs(v);
    if (v == 0) return d;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);  // shortest round-trip
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    const size_t e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e))
        if (c != '.') digits += c;
    int exp = 0;
    // from_chars refuses a leading plus, so it is stepped over. 12.5 arrives as "1.25e+01" and
    // ends as digits "125", exponent 1 and intDigits 2.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
    d.digits = digits;
    d.intDigits = exp + 1;
    return d;
}

Decimal ToDecimal(const FormatArg& a) {
    // The negation is done in unsigned arithmetic because the magnitude of the smallest int64_t
    // does not fit the signed type.
    if (auto* i = std::get_if<int64_t>(&a))
        return FromUnsigned(*i < 0 ? 0 - static_cast<uint64_t>(*i) : static_cast<uint64_t>(*i), *i < 0);
    if (auto* u = std::get_if<uint64_t>(&a)) return FromUnsigned(*u, false);
    if (auto* f = std::get_if<float>(&a)) return FromFloating(*f);
    return FromFloating(std::get<double>(a));
}

bool IsNumber(const FormatArg& a) {
    return std::holds_alternative<int64_t>(a) || std::holds_alternative<uint64_t>(a) ||
           std::holds_alternative<float>(a) || std::holds_alternative<double>(a);
}

bool IsNonFinite(const FormatArg& a, std::string& out) {
    double v;
    if (auto* f = std::get_if<float>(&a))
        v = *f;
    else if (auto* d = std::get_if<double>(&a))
        v = *d;
    else
        return false;
    if (std::isfinite(v)) return false;
    out = std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
    return true;
}

// Rounds half away from zero to `decimals` places and splits into the integer digits (no leading
// zeros, empty for zero) and exactly `decimals` fraction digits.
void Render(Decimal d, int decimals, std::string& intPart, std::string& frac) {
    // The number of stored digits that survive. For 2.345 to two places it is 3: the digit after
    // "234" is 5, so the result is "235". Rounding looks at the shortest decimal digits, so 2.675
    // gives 2.68 even though its binary value lies slightly lower.
    const int keep = d.intDigits + decimals;
    // The first dropped place is still ahead of the stored digits, so the value is below half a
    // unit: 0.004 to one place has keep -1 and becomes zero.
    if (keep < 0) {
        d.digits.assign(1, '0');
        d.intDigits = 1;
    } else if (keep < static_cast<int>(d.digits.size())) {
        const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
        d.digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++d.digits[static_cast<size_t>(i)];
            } else {
                // The carry ran out of digits. 9.99 to one place turns "99" into "100" with one
                // more integer digit; 0.05 to one place keeps no digits and becomes "1" with
                // intDigits 0, which is 0.1.
                d.digits.insert(d.digits.begin(), '1');
                ++d.intDigits;
            }
        }
        if (d.digits.empty()) {
            d.digits.assign(1, '0');
            d.intDigits = 1;
        }
    }
    // Position p holds the digit worth 10^(intDigits - 1 - p); digits[0] sits at position 0.
    auto at = [&](int p) -> char {
        // Places outside the stored digits read as zero, which gives 0.05 its fraction "05" and
        // fills 3 up to "3.00".
        return p >= 0 && p < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(p)] : '0';
    };
    intPart.clear();
    for (int p = 0; p < d.intDigits; ++p) intPart += at(p);
    frac.clear();
    for (int p = d.intDigits; p < d.intDigits + decimals; ++p) frac += at(p);
    // Zero is left empty so that Fixed can write "0" while Picture may show no integer digit at
    // all.
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

std::string Group(const std::string& intPart) {
    std::string out;
    const size_t n = intPart.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in wherever a multiple of three digits remains: "1234567" gets one before
        // the 2 and one before the 5. The test on i keeps "123" from starting with a comma.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += intPart[i];
    }
    return out;
}

// The sign is decided from the digits after rounding, so -0.004 to two places is "0.00" and not
// "-0.00".
std::string Signed(bool negative, const std::string& intPart, const std::string& frac, std::string body) {
    const bool zero =
        intPart.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
    return (negative && !zero ? "-" : "") + body;
}

std::string Fixed(const Decimal& d, int decimals, bool grouping) {
    std::string ip, fr;
    Render(d, decimals, ip, fr);
    std::string body = ip.empty() ? "0" : (grouping ? Group(ip) : ip);
    if (decimals > 0) body += "." + fr;
    return Signed(d.negative, ip, fr, body);
}

std::string General(const FormatArg& a) {
    std::string special;
    if (IsNonFinite(a, special)) return special;
    Decimal d = ToDecimal(a);
    if (d.integral) return (d.negative && !d.IsZero() ? "-" : "") + d.digits;
    if (d.IsZero()) return "0";
    const int exp = d.intDigits - 1;
    // Sets where exponents begin: a float of 10000000 is "1E+07", but a double of that value stays
    // plain. At the small end 0.00001 is still plain and 0.000001 becomes "1E-06".
    const int limit = std::holds_alternative<float>(a) ? 7 : 15;
    std::string out = d.negative ? "-" : "";
    if (exp >= limit || exp < -5) {
        out += d.digits.substr(0, 1);
        if (d.digits.size() > 1) out.append(1, '.').append(d.digits, 1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        return out + e;
    }
    // Just enough places for the stored digits, so Render does not round here: "125" with
    // intDigits 2 needs one, and 100.0, held as "1" with intDigits 3, needs none.
    const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.intDigits);
    std::string ip, fr;
    Render(d, decimals, ip, fr);
    out += ip.empty() ? "0" : ip;
    if (decimals > 0) out += "." + fr;
    return out;
}

// For example, 1234.5 with "#,##0.00" groups the integer part and requires one integer and two
// fraction digits, giving "1,234.50".
std::string Picture(const Decimal& d, std::string_view pic) {
    // Placeholders '0' (digit always shown) and '#' (digit when significant), one '.', ',' for
    // thousands; '%' multiplies by 100; quoted text and "\x" are literals. Literals before the first
    // placeholder go in front of the number, all others after it.
    std::string prefix, suffix;
    bool seenPlaceholder = false, inFraction = false, grouping = false, percent = false;
    int intPlaceholders = 0, intZerosFrom = -1, fracPlaceholders = 0, fracMinZeros = 0;
    auto literal = [&](std::string_view s) { (seenPlaceholder ? suffix : prefix) += s; };
    for (size_t i = 0; i < pic.size(); ++i) {
        const char c = pic[i];
        if (c == '0' || c == '#') {
            seenPlaceholder = true;
            if (inFraction) {
                ++fracPlaceholders;
                // Remembers the last '0', up to which fraction digits must stay. With "0.0#" the
                // value 2.5 is rendered with "50" and then trimmed to "5".
                if (c == '0') fracMinZeros = fracPlaceholders;
            } else {
                // Integer places count as required from the first '0' on: "#00" needs 3 - 1 = 2
                // digits, so 7 becomes "07".
                if (c == '0' && intZerosFrom < 0) intZerosFrom = intPlaceholders;
                ++intPlaceholders;
            }
        } else if (c == '.' && !inFraction) {
            inFraction = true;
            seenPlaceholder = true;
        } else if (c == ',') {
            // A comma counts only after an integer placeholder and directly before another one;
            // elsewhere it is dropped, not written out.
            if (!inFraction && intPlaceholders > 0 && i + 1 < pic.size() && (pic[i + 1] == '0' || pic[i + 1] == '#'))
                grouping = true;
        } else if (c == '%') {
            percent = true;
            literal("%");
        } else if (c == '\\' && i + 1 < pic.size()) {
            literal(pic.substr(++i, 1));
        } else if (c == '\'' || c == '"') {
            const size_t end = pic.find(c, i + 1);
            if (end == std::string_view::npos)
                throw FormatError("unterminated quote in format '" + std::string(pic) + "'");
            literal(pic.substr(i + 1, end - i - 1));
            i = end;
        } else {
            literal(std::string_view(&pic[i], 1));
        }
    }
    Decimal v = d;
    // Moving the point multiplies by 100 without binary error and before rounding, so 0.256
    // becomes 25.6. It happens once, however many percent signs the format has.
    if (percent && !v.IsZero()) v.intDigits += 2;
    std::string ip, fr;
    Render(v, fracPlaceholders, ip, fr);
    const int minInt = intZerosFrom < 0 ? 0 : intPlaceholders - intZerosFrom;
    if (static_cast<int>(ip.size()) < minInt) ip.insert(0, static_cast<size_t>(minInt) - ip.size(), '0');
    while (static_cast<int>(fr.size()) > fracMinZeros && fr.back() == '0') fr.pop_back();
    std::string body = grouping ? Group(ip) : ip;
    if (!fr.empty()) body += "." + fr;
    // The minus goes ahead of the literal prefix: -5 with "$0" gives "-$5".
    return Signed(v.negative, ip, fr, prefix + body + suffix);
}

}  // namespace

// The format applies to numbers only: text is returned as it is, a bool as "True" or "False", and
// an empty argument as an empty string.
std::string FormatValue(const FormatArg& value, std::string_view format) {
    if (!IsNumber(value) || format.empty()) {
        if (auto* s = std::get_if<std::string>(&value)) return *s;
        if (auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
        if (std::holds_alternative<std::monostate>(value)) return {};
        return General(value);
    }
    std::string special;
    if (IsNonFinite(value, special)) return special;
    const Decimal d = ToDecimal(value);

    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
    // One letter with at most two digits is a standard format, which keeps the precision at 99 or
    // less. Whatever else is given goes to Picture, where unknown letters are literals.
    const bool standard = std::isalpha(static_cast<unsigned char>(format[0])) && format.size() <= 3 &&
                          format.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
    if (!standard) return Picture(d, format);

    const bool hasPrecision = format.size() > 1;
    const int precision = hasPrecision ? std::stoi(std::string(format.substr(1))) : -1;
    switch (letter) {
        case 'F': return Fixed(d, hasPrecision ? precision : 2, false);
        case 'N': return Fixed(d, hasPrecision ? precision : 2, true);
        case 'P': {
            Decimal p = d;
            if (!p.IsZero()) p.intDigits += 2;
            return Fixed(p, hasPrecision ? precision : 2, true) + " %";
        }
        case 'D': {
            if (!d.integral) throw FormatError("format '" + std::string(format) + "' needs an integer");
            // The precision counts digits without the sign, so -42 with "D5" is "-00042". Without
            // a precision it is -1 and nothing is padded.
            std::string digits = d.digits;
            if (static_cast<int>(digits.size()) < precision)
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            return (d.negative && !d.IsZero() ? "-" : "") + digits;
        }
        case 'X': {
            if (!d.integral) throw FormatError("format '" + std::string(format) + "' needs an integer");
            uint64_t bits;
            // A value that fits 32 bits is cut to that size, so -1 prints as "FFFFFFFF" and not as
            // sixteen digits. Larger magnitudes use all 64 bits.
            if (auto* i = std::get_if<int64_t>(&value))
                bits = (*i >= INT32_MIN && *i <= INT32_MAX) ? static_cast<uint32_t>(*i) : static_cast<uint64_t>(*i);
            else
                bits = std::get<uint64_t>(value);
            char buf[32];
            // Looks at format[0] because letter was raised to upper case and no longer tells "x"
            // from "X".
            std::snprintf(buf, sizeof buf, format[0] == 'x' ? "%llx" : "%llX", static_cast<unsigned long long>(bits));
            std::string hex = buf;
            if (static_cast<int>(hex.size()) < precision)
                hex.insert(0, static_cast<size_t>(precision) - hex.size(), '0');
            return hex;
        }
        case 'G':
        case 'R': return General(value);
        default: throw FormatError("unknown number format '" + std::string(format) + "'");
    }
}

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t i = 0;
    const size_t n = format.size();
    // Throws, so the code after a call to fail can count on the tested condition.
    auto fail = [&](const std::string& why) { throw FormatError("format '" + std::string(format) + "': " + why); };
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            fail("unmatched '}'");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        auto skipSpaces = [&] {
            while (i < n && format[i] == ' ') ++i;
        };
        size_t index = 0;
        const size_t digitsFrom = i;
        // The bound ends the loop before the number can overflow: the last step gives at most
        // 9,999,999, which the check below then rejects.
        while (i < n && std::isdigit(static_cast<unsigned char>(format[i])) && index < size_t(kMaxFormatNumber))
            index = index * 10 + static_cast<size_t>(format[i++] - '0');
        if (i == digitsFrom) fail("a format item needs an argument index");
        if (index >= size_t(kMaxFormatNumber)) fail("argument index too large");
        skipSpaces();
        int width = 0;
        if (i < n && format[i] == ',') {
            ++i;
            skipSpaces();
            const bool left = i < n && format[i] == '-';
            if (left) ++i;
            const size_t wFrom = i;
            while (i < n && std::isdigit(static_cast<unsigned char>(format[i])) && width < kMaxFormatNumber)
                width = width * 10 + (format[i++] - '0');
            if (i == wFrom) fail("a format item's alignment needs a number");
            if (width >= kMaxFormatNumber) fail("alignment above " + std::to_string(kMaxFormatNumber - 1));
            // The sign carries the side: a negative width pads on the right, a positive one on the
            // left.
            if (left) width = -width;
            skipSpaces();
        }
        std::string_view itemFormat;
        if (i < n && format[i] == ':') {
            // The item's format runs to the next '}', so it cannot contain that brace itself.
            // Spaces after the colon belong to the format.
            const size_t from = ++i;
            while (i < n && format[i] != '}') ++i;
            itemFormat = format.substr(from, i - from);
        }
        // Catches both the end of the text and a stray character, as in "{0 x}".
        if (i >= n || format[i] != '}') fail("unclosed format item");
        ++i;
        // Tested once the whole item is read, so a malformed item is reported before a missing
        // argument.
        if (index >= args.size()) fail("argument " + std::to_string(index) + " is missing");
        std::string value = FormatValue(args[index], itemFormat);
        const size_t w = static_cast<size_t>(std::abs(width));
        // The width is a minimum and a longer value is not cut. 2.25 in "{0,5:F1}" becomes "2.3"
        // with two spaces before it.
        if (value.size() < w) {
            if (width > 0)
                value.insert(0, w - value.size(), ' ');
            else
                value.append(w - value.size(), ' ');
        }
        out += value;
    }
    return out;
}

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) {
        // The zero character counts as space too, so padding zeros at either end of a fixed-size
        // buffer go away.
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\0';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<int32_t> TryParseInt(std::string_view s) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // from_chars takes no plus but does take a minus, so without this check "+-5" would parse
        // as -5.
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    int32_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number has to use up the whole text, which refuses "12a"; a value outside int32_t is
    // refused through the error code.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<float> TryParseFloat(std::string_view s) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    // from_chars would accept these words, with or without a minus, so a letter in the number's
    // first place is turned away.
    if (s.empty() || std::isalpha(static_cast<unsigned char>(s.front())) ||
        (s.front() == '-' && s.size() > 1 && std::isalpha(static_cast<unsigned char>(s[1]))))
        return std::nullopt;  // no "inf" or "nan" spellings
    float v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<bool> TryParseBool(std::string_view s) {
    s = Trim(s);
    // Only the input is lowered, so the word passed in must be in lower case already.
    auto is = [&](std::string_view word) {
        if (s.size() != word.size()) return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
        return true;
    };
    if (is("true")) return true;
    if (is("false")) return false;
    return std::nullopt;
}

std::vector<std::string_view> Split(std::string_view s, std::string_view separator) {
    std::vector<std::string_view> out;
    // An empty separator is found at every position without moving forward, so the loop below
    // would never end.
    if (separator.empty()) {
        out.push_back(s);
        return out;
    }
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(separator, from);
        if (at == std::string_view::npos) {
            // The rest is added even when empty: "a,,b" gives three pieces, "a," gives "a" and an
            // empty one, and empty text gives one empty piece.
            out.push_back(s.substr(from));
            return out;
        }
        out.push_back(s.substr(from, at - from));
        from = at + separator.size();
    }
}

// Unlike Split, a line end at the very end adds no empty piece: "a\r\nb\n" gives "a" and "b", and
// empty text gives no lines. Empty lines in between are kept.
std::vector<std::string_view> SplitLines(std::string_view s) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r' && s[i] != '\n') continue;
        out.push_back(s.substr(from, i - from));
        // Takes a "\r\n" pair as one line end; otherwise the '\n' would add an empty line.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        from = i + 1;
    }
    if (from < s.size()) out.push_back(s.substr(from));
    return out;
}

}  // namespace gf::Text
