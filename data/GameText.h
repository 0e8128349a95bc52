#pragma once
// The dictionary keys of the texts the game's code shows, and their lookup in the current language.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Text.h"

namespace RKGame {

class GameText {
public:
    static constexpr std::string_view Full = "117";        ///< carry bar and producer icon at capacity
    static constexpr std::string_view PorterName = "119";  ///< {0}: the porter's number
    static constexpr std::string_view InfiniteStackReward = "120";
    static constexpr std::string_view CashReward = "121";  ///< {0}: the amount
    static constexpr std::string_view PorterHired = "122";
    static constexpr std::string_view PorterCapacityUp = "123";
    static constexpr std::string_view PorterSpeedUp = "124";
    static constexpr std::string_view DoubleRevenueReward = "125";
    static constexpr std::string_view NetworkError = "126";
    static constexpr std::string_view AdNotReady = "127";
    static constexpr std::string_view CannotSave = "6001";     ///< saving fails (read-only folder, full disk)
    static constexpr std::string_view SaveKeptAside = "6002";  ///< a damaged save was moved aside

    /// The current language's text, or the key in brackets ("[117]") when it or the dictionary is missing.
    static std::string Get(std::string_view key);
    /// The text as a composite format filled with `args`.
    template <class... A>
    static std::string Format(std::string_view key, const A&... args) {
        const std::vector<gf::FormatArg> list{gf::Text::ToFormatArg(args)...};
        return FormatWith(key, list);
    }
    static std::string FormatWith(std::string_view key, std::span<const gf::FormatArg> args);
};

}  // namespace RKGame
