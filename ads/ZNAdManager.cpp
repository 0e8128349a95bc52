#include "ads/ZNAdManager.h"

#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"

namespace RKGame {

bool ZNAdManager::s_shouldShowInterAds = false;

bool ZNAdManager::ShouldShowInterAds() {
    auto* setting = GameEntry::Setting();
    return setting ? setting->GetBool(kShouldShowInterAds, false) : false;
}

void ZNAdManager::SetShouldShowInterAds(bool value) {
    s_shouldShowInterAds = value;
    if (auto* setting = GameEntry::Setting()) setting->SetBool(kShouldShowInterAds, value);
}

}  // namespace RKGame
