#pragma once
// The interstitial gate: a minimum level (overall and per position), a daily limit counted in the
// player preferences by local calendar day, and a cool-down on the game clock kept in memory.
#include <string>
#include <string_view>

namespace RKGame {

class InterAdUtils {
public:
    static constexpr const char* TAG = "InterAdUtils";
    static constexpr const char* KEY_INTER_AD_SHOW_DATE = "INTER_AD_UTILS_KEY_INTER_AD_SHOW_DATE";
    static constexpr const char* KEY_INTER_AD_SHOW_TIMES = "INTER_AD_UTILS_KEY_INTER_AD_SHOW_TIMES";

    struct IntervalAdGateConfig {
        int Level = 0;       ///< minimum level for any interstitial
        int DailyLimit = 0;  ///< interstitials per local calendar day
        int Cd = 0;          ///< cool-down in seconds
        std::string ToString() const;
    };

    /// First level at which each position may show an interstitial; 0 means never.
    struct InterstitialAdBeginLevel {
        int get_reward = 0;
        int get_items = 0;
        int discharge_items = 0;
        int next_level = 0;
        int unlock_item = 0;
        /// The field named `position`; 3 for any other position.
        int GetLevelLimit(std::string_view position) const;
    };

    /// The full gate for a gameplay interstitial at `position`.
    static bool ShouldShowInterstitialAd(const std::string& position);
    /// Daily limit and cool-down only (the foreground ad).
    static bool CouldShowAd();
    /// Counts a shown interstitial and starts the cool-down.
    static void OnInterAdShown();

    static const IntervalAdGateConfig& GetAdConfig();
    static const InterstitialAdBeginLevel& GetInterstitialAdBeginLevel();
    static bool IsInterAdShowTimesReachLimit();
    static bool IsWithinCdTime();

    static std::string GetInterAdLastShowDate();
    static void SetInterAdLastShowDate(const std::string& date);
    static int GetAdShowTimes();
    static void SetAdShowTimes(int times);

    static void Dump();
    /// Forgets the built configurations and the cool-down, as a new launch does.
    static void Reset();

private:
    /// Today's local date as "yyyy-M-d".
    static std::string TodayText();
    /// The level being played: the current level row, else the player record's level.
    static int CurrentLevel();
};

}  // namespace RKGame
