/*
 * Passes ad requests from the game to the Ads bridge owned by Dravo. A manager call goes either to
 * a per-kind static or directly to the bridge, and nothing here keeps state of its own. Each show
 * follows the same path: OrBase guarantees a listener, CanShow tests the unit and stamps it on the
 * listener, and the bridge then receives that listener once for each callback role. A refused show
 * ends in CanShow, so the bridge's show call is never made for it.
 */
#include "ads/VKAdManager.h"

#include "data/Utils.h"
#include "services/Dravo.h"

namespace RKGame {
namespace {

// Fetched anew on each use and returned by reference, so no pointer to the bridge is cached in
// this code.
Ads& Bridge() { return Dravo::Instance().ads; }

template <class Listener>
std::shared_ptr<Listener> OrBase(std::shared_ptr<Listener> listener) {
    // The result is never null, which is what lets callers dereference it without a test. The
    // default is of the static Listener type, so a null rewarded listener becomes a
    // VKRewardedVideoAdListener that just logs.
    return listener ? std::move(listener) : std::make_shared<Listener>();
}

// The two tests before every show: material first, then the network. False when the listener
// has been told why the show cannot be made.
template <class Listener>
bool CanShow(int adSlot, Listener& listener) {
    // With no material and no network at once, the listener hears only NO_CACHE, because the first
    // failed test returns. A caller should not read that error as proof that the device is online.
    if (!Bridge().HasCache(adSlot)) {
        // Stamped before the callback, since the default handler prints adSlot: a refusal for unit
        // 7 must not be logged under the unit served before.
        listener.adSlot = adSlot;
        listener.onShowFailed(VKAdError::VKAD_ERROR_NO_CACHE);
        return false;
    }
    if (!Utils::CheckNetworkOk()) {
        listener.adSlot = adSlot;
        listener.onShowFailed(VKAdError::VKAD_ERROR_NO_NETWORK);
        return false;
    }
    // Set before the bridge is called, so that even an early callback sees the right unit. The
    // field holds one value: a listener shared by two shows names the later one, also in late
    // callbacks from the first.
    listener.adSlot = adSlot;
    return true;
}

}  // namespace

// ---- per-kind statics ----

void RewardAd::loadRewardedVideoAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener) {
    // The listener goes on exactly as given: null is not replaced and adSlot is not stamped, so a
    // caller that wants the unit in its log sets it beforehand.
    Bridge().Request_With_Callback(adSlot, std::move(listener));
}

void RewardAd::showRewardedVideoAd(int adSlot, std::shared_ptr<VKRewardedVideoAdListener> listener,
                                   const ExtInfo& extInfo) {
    listener = OrBase(std::move(listener));
    if (!CanShow(adSlot, *listener)) return;
    // The same object fills four callback roles, each argument becoming a shared_ptr to another
    // interface with shared ownership. Do not move it here: argument evaluation order is not
    // fixed, and a move could leave the other roles empty.
    Bridge().showAdByReward(adSlot, listener, listener, listener, listener, true, extInfo);
}

bool RewardAd::hasCache(int adSlot) { return Bridge().HasCache(adSlot); }

void InterstitialAd::loadInterstitialAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener) {
    Bridge().Request_With_Callback(adSlot, std::move(listener));
}

void InterstitialAd::showInterstitialAd(int adSlot, std::shared_ptr<VKInterstitialAdListener> listener,
                                        const ExtInfo& extInfo) {
    listener = OrBase(std::move(listener));
    if (!CanShow(adSlot, *listener)) return;
    // Same pattern as the rewarded show, with an interstitial listener in all four roles.
    Bridge().showAdByInterstitial(adSlot, listener, listener, listener, listener, true, extInfo);
}

bool InterstitialAd::hasCache(int adSlot) { return Bridge().HasCache(adSlot); }

// The size is left unnamed because the load does not use it; the one that counts is given to
// showBannerAd.
void BannerAd::loadBannerAd(int adSlot, const std::optional<VKSizeModel>&, std::shared_ptr<VKAdLoadListener> listener) {
    listener = OrBase(std::move(listener));
    // Safe to dereference only because OrBase has just replaced a possible null.
    listener->adSlot = adSlot;
    Bridge().Request_With_Callback(adSlot, listener);
}

void BannerAd::showBannerAd(int adSlot, int type, const std::optional<VKSizeModel>& size,
                            std::shared_ptr<VKBannerAdListener> listener, const ExtInfo& extInfo) {
    listener = OrBase(std::move(listener));
    if (!CanShow(adSlot, *listener)) return;
    // The banner listener appears twice because it implements two interfaces, click and show
    // failure. A failure reported by the bridge thus reaches the same onShowFailed as a refusal
    // from CanShow.
    Bridge().showAdsByBanner(adSlot, type, size, nullptr, listener, extInfo, listener);
}

bool BannerAd::hasCache(int adSlot) { return Bridge().HasCache(adSlot); }
void BannerAd::removeBannerAd() { Bridge().removeAdsByBanner(); }

void NativeAd::loadNativeAd(int adSlot, const std::optional<VKSizeModel>& size,
                            std::shared_ptr<VKAdLoadListener> listener) {
    listener = OrBase(std::move(listener));
    listener->adSlot = adSlot;
    // Unlike the banner load, this one does pass the size on, through a native request of its own.
    Bridge().requestAdsByNative(adSlot, size, listener);
}

void NativeAd::showNativeAd(const std::string& uniqueId, int adSlot, const std::string& customLayoutName, float leading,
                            float top, const std::optional<VKSizeModel>& size,
                            std::shared_ptr<VKNativeAdListener> listener, const ExtInfo& extInfo) {
    listener = OrBase(std::move(listener));
    if (!CanShow(adSlot, *listener)) return;
    // Four roles again, but a different set from the rewarded one: shown, click, close and show
    // failure. Native listeners have no reward callback.
    Bridge().showAdsByNative(uniqueId, adSlot, customLayoutName, leading, top, size, listener, listener, listener,
                             extInfo, listener);
}

void NativeAd::showNativeAdByPopup(int adSlot, const std::string& customLayoutName,
                                   std::shared_ptr<VKNativeAdListener> listener, const ExtInfo& extInfo) {
    listener = OrBase(std::move(listener));
    if (!CanShow(adSlot, *listener)) return;
    // Takes neither a view id, a position nor a size; apart from that the checks and listener
    // roles match showNativeAd.
    Bridge().showAdsByNativeAsPopup(adSlot, customLayoutName, listener, listener, listener, extInfo, listener);
}

bool NativeAd::hasCache(int adSlot) { return Bridge().HasCache(adSlot); }
void NativeAd::removeNativeAd() { Bridge().removeAdsByNative(); }

void LumaroAd::loadLumaorAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener) {
    // A null listener is replaced here too, so the bridge always receives one.
    Bridge().loadLumaorAd(adSlot, OrBase(std::move(listener)));
}

void LumaroAd::destroyLumaroCache(int adSlot) { Bridge().destroyLumaroCache(adSlot); }

// ---- the manager ----

void VKAdManager::loadRewardedVideoAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener) {
    // The listener is taken by value and moved on, which hands over ownership without another
    // reference count change. It is empty afterwards and must not be used below such a call.
    RewardAd::loadRewardedVideoAd(adSlot, std::move(listener));
}
void VKAdManager::showRewardedVideoAd(int adSlot, std::shared_ptr<VKRewardedVideoAdListener> listener,
                                      const ExtInfo& extInfo) {
    RewardAd::showRewardedVideoAd(adSlot, std::move(listener), extInfo);
}
void VKAdManager::loadInterstitialAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener) {
    InterstitialAd::loadInterstitialAd(adSlot, std::move(listener));
}
void VKAdManager::showInterstitialAd(int adSlot, std::shared_ptr<VKInterstitialAdListener> listener,
                                     const ExtInfo& extInfo) {
    InterstitialAd::showInterstitialAd(adSlot, std::move(listener), extInfo);
}
void VKAdManager::loadBannerAd(int adSlot, const std::optional<VKSizeModel>& size,
                               std::shared_ptr<VKAdLoadListener> listener) {
    // The size is accepted for the call but ends in BannerAd::loadBannerAd, which ignores it.
    BannerAd::loadBannerAd(adSlot, size, std::move(listener));
}
void VKAdManager::showBannerAd(int adSlot, BannerShowType type, const std::optional<VKSizeModel>& size,
                               std::shared_ptr<VKBannerAdListener> listener, const ExtInfo& extInfo) {
    // The static takes a plain int, so the enum's numeric values are what the bridge receives;
    // renumbering BannerShowType changes what is shown.
    BannerAd::showBannerAd(adSlot, static_cast<int>(type), size, std::move(listener), extInfo);
}
void VKAdManager::removeBannerAd() { BannerAd::removeBannerAd(); }
void VKAdManager::loadNativeAd(int adSlot, const std::optional<VKSizeModel>& size,
                               std::shared_ptr<VKAdLoadListener> listener) {
    NativeAd::loadNativeAd(adSlot, size, std::move(listener));
}
void VKAdManager::showNativeAd(const std::string& uniqueId, int adSlot, const std::string& customLayoutName,
                               float leading, float top, const std::optional<VKSizeModel>& size,
                               std::shared_ptr<VKNativeAdListener> listener, const ExtInfo& extInfo) {
    NativeAd::showNativeAd(uniqueId, adSlot, customLayoutName, leading, top, size, std::move(listener), extInfo);
}
void VKAdManager::showNativeAdByPopup(int adSlot, const std::string& customLayoutName,
                                      std::shared_ptr<VKNativeAdListener> listener, const ExtInfo& extInfo) {
    NativeAd::showNativeAdByPopup(adSlot, customLayoutName, std::move(listener), extInfo);
}
void VKAdManager::removeNativeAd() { NativeAd::removeNativeAd(); }
// The shown and hidden notices skip NativeAd and go straight to the bridge, keyed by the view's
// uniqueId and not by the ad unit.
void VKAdManager::onNativeAdViewShown(const std::string& uniqueId) { Bridge().onNativeAdViewShown(uniqueId); }
void VKAdManager::onNativeAdViewHidden(const std::string& uniqueId) { Bridge().onNativeAdViewHidden(uniqueId); }
// Asks the same question as the hasCache of each per-kind class, so the answer depends on the unit
// and not on the kind of ad.
bool VKAdManager::hasCache(int adSlot) { return Bridge().HasCache(adSlot); }
int VKAdManager::getHighestEcpmMaterialSpace(const std::vector<int>* candidateTu) {
    // The pointer is forwarded untested; a null list is left for the bridge to handle.
    return Bridge().getHighestEcpmMaterialSpace(candidateTu);
}
double VKAdManager::getEcpmWithTu(int adSlot) { return Bridge().getEcpmWithTu(adSlot); }
void VKAdManager::loadLumaorAd(int adSlot, std::shared_ptr<VKAdLoadListener> listener) {
    LumaroAd::loadLumaorAd(adSlot, std::move(listener));
}
void VKAdManager::destroyLumaroCache(int adSlot) { LumaroAd::destroyLumaroCache(adSlot); }
bool VKAdManager::allowRequestMaterial(int adSlot) { return Bridge().allowRequestMaterial(adSlot); }

}  // namespace RKGame
