#pragma once
// Whether interstitials may show at all, kept in the settings store: the player's record opens them
// from the third floor on, the level driver with the double-revenue unlock; the ads read it
// (ZNAdManager::ShouldShowInterAds).
namespace RKGame {

class InterAdsSetting {
public:
    static constexpr const char* Key = "kShouldShowInterAds";

    /// The stored setting, false when absent or without a settings store.
    static bool Get();
    /// Stores the value (without a flush).
    static void Set(bool value);
};

}  // namespace RKGame
