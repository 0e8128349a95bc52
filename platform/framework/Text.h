#pragma once
// Composite formatting ("{0}", "{1:N2}", "{0,5:00}") and lenient number parsing, as the game's
// tables, configuration and dictionaries expect them.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace gf {

/// One argument of a composite format.
using FormatArg = std::variant<std::monostate, bool, int64_t, uint64_t, float, double, std::string>;

/// A format string that is malformed or names a missing argument.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Text {

template <class T>
FormatArg ToFormatArg(const T& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, FormatArg>)
        return v;
    else if constexpr (std::is_same_v<D, bool>)
        return FormatArg(v);
    else if constexpr (std::is_enum_v<D>)
        return FormatArg(static_cast<int64_t>(v));
    else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
        return FormatArg(static_cast<int64_t>(v));
    else if constexpr (std::is_integral_v<D>)
        return FormatArg(static_cast<uint64_t>(v));
    else if constexpr (std::is_same_v<D, float>)
        return FormatArg(v);
    else if constexpr (std::is_floating_point_v<D>)
        return FormatArg(static_cast<double>(v));
    else if constexpr (std::is_same_v<D, std::nullptr_t>)
        return FormatArg(std::monostate{});
    else if constexpr (std::is_array_v<std::remove_cvref_t<T>>)
        return FormatArg(std::string(v));
    else if constexpr (std::is_pointer_v<D> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<D>>, char>)
        return v ? FormatArg(std::string(v)) : FormatArg(std::monostate{});
    else
        return FormatArg(std::string(std::string_view(v)));
}

/// Replaces every "{index[,alignment][:format]}"; "{{" and "}}" stand for braces.
/// Throws FormatError for a malformed format or a missing argument.
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    const FormatArg list[] = {ToFormatArg(args)..., FormatArg{}};
    return FormatArgs(format, std::span<const FormatArg>(list, sizeof...(A)));
}

/// One value with a format string: standard "N2", "F1", "D3", "X", "G", or a picture such as "00",
/// "0.00", "#,##0". Strings and bools ignore the format.
std::string FormatValue(const FormatArg& value, std::string_view format);

/// Decimal integer with optional sign; white space around it is allowed.
std::optional<int32_t> TryParseInt(std::string_view s);
/// Decimal or exponent notation with optional sign; white space around it is allowed.
std::optional<float> TryParseFloat(std::string_view s);
/// "true" or "false" in any case; white space around it is allowed.
std::optional<bool> TryParseBool(std::string_view s);

std::string_view Trim(std::string_view s);
/// Splits at every occurrence of `separator` (empty strings kept).
std::vector<std::string_view> Split(std::string_view s, std::string_view separator);
/// Lines broken at "\r\n", "\r" or "\n" (a CR LF pair is one break); empty lines kept.
std::vector<std::string_view> SplitLines(std::string_view s);

}  // namespace Text
}  // namespace gf
