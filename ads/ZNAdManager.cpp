/*
 * Turns the game's ad requests into AdManager calls and adapts the callers' callbacks to its plain
 * done and fail actions. Both kinds of request stop the boss through AdFloor before the ad starts.
 * Interstitials also pass the InterAdUtils gate and hold mIsInterstitialAdLoading from the request
 * until its done or fail action has run. Separately, Start subscribes to two AdManager events that
 * open toasts, and OnDestroy removes those subscriptions.
 */
#include "ads/ZNAdManager.h"

#include <memory>

#include "ads/AdFloor.h"
#include "ads/AdManager.h"
#include "ads/InterAdUtils.h"
#include "data/GameText.h"
#include "data/InterAdsSetting.h"
#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {

namespace {
void OpenToast(std::string_view key) {
    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::GlobalToast, GameText::Get(key), true);
}
}  // namespace

ZNAdManager::~ZNAdManager() = default;

bool ZNAdManager::ShouldShowInterAds() { return InterAdsSetting::Get(); }

void ZNAdManager::SetShouldShowInterAds(bool value) { InterAdsSetting::Set(value); }

void ZNAdManager::Start() { BindToasts(); }

void ZNAdManager::OnDestroy() {
    UnbindToasts();
    MonoSingleton<ZNAdManager>::OnDestroy();
}

// Without an AdManager the bound flag stays false, so UnbindToasts later has no handles to remove.
void ZNAdManager::BindToasts() {
    if (m_toastsBound) return;
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // The handlers hold a Ref and test it when they fire, rather than relying on a captured this.
    eng::Ref<ZNAdManager> self(this);
    m_networkToastHandle = ads->NetworkInvalidToastEvent.Add([self] {
        if (ZNAdManager* f = self.get()) f->OnNetworkInvalidToastEvent();
    });
    m_failedToastHandle = ads->AdFailedToastEvent.Add([self] {
        if (ZNAdManager* f = self.get()) f->OnAdFailedToastEvent();
    });
    m_toastsBound = true;
}

void ZNAdManager::UnbindToasts() {
    if (!m_toastsBound) return;
    // Cleared before the lookup: if AdManager is already gone, the handles are just forgotten.
    m_toastsBound = false;
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    ads->NetworkInvalidToastEvent.Remove(m_networkToastHandle);
    ads->AdFailedToastEvent.Remove(m_failedToastHandle);
}

void ZNAdManager::OnNetworkInvalidToastEvent() { OpenToast(kNetworkInvalidToast); }
void ZNAdManager::OnAdFailedToastEvent() { OpenToast(kAdFailedToast); }

void ZNAdManager::ShowRewardedAD(const std::string& pm, TextCallback /*shownCallBack*/, TextCallback /*clickCallBack*/,
                                 TextCallback closeCallBack, RewardCallback rewardCallBack, FailCallback failCallBack) {
    AdFloor::StopBoss();
    AdManager* ads = AdManager::Instance();
    if (!ads) {
        if (failCallBack) failCallBack("", 0);
        return;
    }
    // Reward and close both hang on the done action, so a failed request calls neither and reports
    // through failCallBack alone.
    AdManager::Action done = [rewardCallBack = std::move(rewardCallBack), closeCallBack = std::move(closeCallBack)] {
        if (rewardCallBack) rewardCallBack("", "");
        if (closeCallBack) closeCallBack("");
    };
    AdManager::Action fail = [failCallBack = std::move(failCallBack)] {
        if (failCallBack) failCallBack("", 0);
    };
    ads->StartRewardAd(AdConfig::TU_Reward_Common, std::move(done), std::move(fail), true, pm);
}

// A false result does not tell whether closeCallBack ran: it runs when the gate refuses, but not
// when a request is already under way or there is no AdManager.
bool ZNAdManager::showInterstitialAD(const std::string& pm, TextCallback closeCallBack) {
    if (!InterAdUtils::ShouldShowInterstitialAd(pm)) {
        if (closeCallBack) closeCallBack("");
        return false;
    }
    if (mIsInterstitialAdLoading) return false;
    AdManager* ads = AdManager::Instance();
    if (!ads) return false;
    // Set before StartFullscreenAd, so that an action run within that call clears the flag last
    // and it cannot stay set.
    mIsInterstitialAdLoading = true;
    AdFloor::StopBoss();
    GameLog().Info("DravoTuCache stop boss moving for fullscreen ad displaying");
    eng::Ref<ZNAdManager> self(this);
    AdManager::Action done = [self, closeCallBack = std::move(closeCallBack)] {
        GameLog().Info("ZNAdManager.showInterstitialAD() DoneCallback");
        AdFloor::StopBoss();
        InterAdUtils::OnInterAdShown();
        try {
            // The flag is still set while closeCallBack runs, so an interstitial requested from
            // inside it is turned down. The catch clears the flag before rethrowing; otherwise one
            // exception would block every later interstitial.
            if (closeCallBack) closeCallBack("");
        } catch (...) {
            if (ZNAdManager* f = self.get()) f->mIsInterstitialAdLoading = false;
            throw;
        }
        if (ZNAdManager* f = self.get()) f->mIsInterstitialAdLoading = false;
    };
    // Failure frees the slot for the next request, without calling closeCallBack or
    // OnInterAdShown.
    AdManager::Action fail = [self] {
        AdFloor::StopBoss();
        GameLog().Info("ZNAdManager.showInterstitialAD() FailCallback");
        if (ZNAdManager* f = self.get()) f->mIsInterstitialAdLoading = false;
    };
    ads->StartFullscreenAd(AdConfig::TU_FullScreen_Common, {AdType::FullScreen, AdType::Interstitial}, std::move(done),
                           std::move(fail), false, pm);
    return true;
}

}  // namespace RKGame
