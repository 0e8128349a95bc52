#pragma once
// The one entry for gameplay code that wants an ad. Only what the player record needs exists so far.
#include "engine/Component.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

class ZNAdManager : public MonoSingleton<ZNAdManager> {
    ENG_TYPE(ZNAdManager, MonoSingleton<ZNAdManager>)

public:
    static constexpr const char* kShouldShowInterAds = "kShouldShowInterAds";

    /// Whether interstitials may be shown at all: the stored setting, false when absent.
    static bool ShouldShowInterAds();
    /// Stores the value in the settings store (without a flush) and in the facade.
    static void SetShouldShowInterAds(bool value);

private:
    static bool s_shouldShowInterAds;
};

}  // namespace RKGame
