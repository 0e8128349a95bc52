/*
 * Offers one singleton entry point over small classes of static functions, one class per kind of
 * ad. Loading and showing are separate steps: a show needs material already held for the unit, so
 * a load should have succeeded first. Shows return nothing, and their outcome is learned through
 * the listener alone. The statics demand an ExtInfo, while the manager's show methods default it
 * to none.
 */
#pragma once
// The game-facing surface of the SDK wrapper's ad side: VKAdManager forwards each load, show, test
// and ranking to a per-kind static or to the bridge. Before every show the statics test, in this
// order, that the unit holds loaded material and that the device is online, and report a failed
// test to the listener's onShowFailed (-1, then -3) before the call returns. A missing listener
// is replaced by a base listener of the show's kind, which only logs.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/Ads.h"
#include "ads/VKAdListener.h"
#include "services/VKAdTypes.h"
#include "shell/Singleton.h"

namespace RKGame {

using ExtInfo = Ads::ExtInfo;

// Like the other per-kind classes it has no data members, so it is used without an instance.
class RewardAd {
public:
    static void loadRewardedVideoAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener);
    // The listener may be null. When a test fails, onShowFailed runs inside this call, so the
    // caller must be ready for it before the call returns.
    static void showRewardedVideoAd(int adSlot, std::shared_ptr<VKRewardedVideoAdListener> listener,
                                    const ExtInfo& extInfo);
    static bool hasCache(int adSlot);
};

// Its listener also has an onReward callback, so code shared with rewarded ads must not take a
// reward as proof of the ad's kind.
class InterstitialAd {
public:
    static void loadInterstitialAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener);
    static void showInterstitialAd(int adSlot, std::shared_ptr<VKInterstitialAdListener> listener,
                                   const ExtInfo& extInfo);
    static bool hasCache(int adSlot);
};

class BannerAd {
public:
    // The size has no effect on the load; give the wanted size to showBannerAd.
    static void loadBannerAd(int adSlot, const std::optional<VKSizeModel>& size,
                             std::shared_ptr<VKAdLoadListener> listener);
    // Takes the show type as a raw int; VKAdManager::showBannerAd offers the typed BannerShowType
    // and converts it.
    static void showBannerAd(int adSlot, int type, const std::optional<VKSizeModel>& size,
                             std::shared_ptr<VKBannerAdListener> listener, const ExtInfo& extInfo);
    static bool hasCache(int adSlot);
    // Names no unit, so a caller cannot choose one banner to remove.
    static void removeBannerAd();
};

class NativeAd {
public:
    static void loadNativeAd(int adSlot, const std::optional<VKSizeModel>& size,
                             std::shared_ptr<VKAdLoadListener> listener);
    // uniqueId identifies the view and adSlot the ad unit; they are separate keys and the later
    // view notices use the first.
    static void showNativeAd(const std::string& uniqueId, int adSlot, const std::string& customLayoutName,
                             float leading, float top, const std::optional<VKSizeModel>& size,
                             std::shared_ptr<VKNativeAdListener> listener, const ExtInfo& extInfo);
    // The variant without a view id or placement, for which the caller supplies just the unit and
    // a layout name.
    static void showNativeAdByPopup(int adSlot, const std::string& customLayoutName,
                                    std::shared_ptr<VKNativeAdListener> listener, const ExtInfo& extInfo);
    static bool hasCache(int adSlot);
    static void removeNativeAd();
};

// Covers loading and dropping the cache; this class has no show and no cache test of its own.
class LumaroAd {
public:
    static void loadLumaorAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener);
    static void destroyLumaroCache(int adSlot);
};

class VKAdManager : public Singleton<VKAdManager> {
    // Needed because the constructor is private: the Singleton base must be able to create the one
    // instance.
    friend class Singleton<VKAdManager>;

public:
    void loadRewardedVideoAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener);
    // Omitting extInfo passes std::nullopt, meaning no extra information, which differs from
    // passing an empty value.
    void showRewardedVideoAd(int adSlot, std::shared_ptr<VKRewardedVideoAdListener> listener,
                             const ExtInfo& extInfo = std::nullopt);
    void loadInterstitialAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener);
    void showInterstitialAd(int adSlot, std::shared_ptr<VKInterstitialAdListener> listener,
                            const ExtInfo& extInfo = std::nullopt);
    void loadBannerAd(int adSlot, const std::optional<VKSizeModel>& size, std::shared_ptr<VKAdLoadListener> listener);
    void showBannerAd(int adSlot, BannerShowType type, const std::optional<VKSizeModel>& size,
                      std::shared_ptr<VKBannerAdListener> listener, const ExtInfo& extInfo = std::nullopt);
    void removeBannerAd();
    void loadNativeAd(int adSlot, const std::optional<VKSizeModel>& size, std::shared_ptr<VKAdLoadListener> listener);
    void showNativeAd(const std::string& uniqueId, int adSlot, const std::string& customLayoutName, float leading,
                      float top, const std::optional<VKSizeModel>& size, std::shared_ptr<VKNativeAdListener> listener,
                      const ExtInfo& extInfo = std::nullopt);
    void showNativeAdByPopup(int adSlot, const std::string& customLayoutName,
                             std::shared_ptr<VKNativeAdListener> listener, const ExtInfo& extInfo = std::nullopt);
    void removeNativeAd();
    // Pass the same uniqueId that was given to showNativeAd, since nothing else in the call tells
    // which view is meant.
    void onNativeAdViewShown(const std::string& uniqueId);
    void onNativeAdViewHidden(const std::string& uniqueId);
    bool hasCache(int adSlot);
    /// 0 without a list.
    int getHighestEcpmMaterialSpace(const std::vector<int>* candidateTu);
    // Convenience for callers that hold a vector. An empty vector still arrives as a valid
    // pointer, so it is not the same case as a missing list.
    int getHighestEcpmMaterialSpace(const std::vector<int>& candidateTu) {
        return getHighestEcpmMaterialSpace(&candidateTu);
    }
    double getEcpmWithTu(int adSlot);
    void loadLumaorAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener);
    void destroyLumaroCache(int adSlot);
    // A query about requesting, distinct from hasCache, which asks whether material is already
    // held.
    bool allowRequestMaterial(int adSlot);

private:
    VKAdManager() = default;
};

}  // namespace RKGame
