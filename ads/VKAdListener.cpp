/*
 * Default listener behaviour for the ad callbacks: every handler builds a short text and passes it
 * to LogLine, which puts the ad unit in front. No handler changes state, so a derived listener
 * that overrides one loses nothing but the log line. The unit comes from adSlot, which must be set
 * before a callback arrives for the line to name the right ad.
 */
#include "ads/VKAdListener.h"

#include <charconv>

#include "shell/GameLog.h"

namespace RKGame {

std::string ShortestDecimal(float amount) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
    // to_chars writes no terminating zero, so the string is built from the range up to end. For
    // 0.5f this gives "0.5", where the to_string fallback would give "0.500000".
    return ec == std::errc() ? std::string(buf, end) : std::to_string(amount);
}

// The format has no separator, so each text brings its own leading space: unit 12 with " onClick"
// style text prints as "12 onClick". The atomic is loaded explicitly to pass a plain int.
void VKAdListenerBase::LogLine(const std::string& text) const { GameLog().Info("{0}{1}", adSlot.load(), text); }

namespace {
std::string ShowFailedText(VKAdError error) { return " onShowFailed" + VKAdErrorName(error); }
std::string RewardText(float amount, const std::string& currency) {
    // An amount of 2 with currency "coin" gives " onRewarded: 2, coin".
    return std::string(" onRewarded: ").append(ShortestDecimal(amount)).append(", ").append(currency);
}
}  // namespace

// The "(Fetch)" suffix tells a finished load from the plain " onSuccess" of a show; the two
// failure texts are identical.
void VKAdLoadListener::onSuccess() { LogLine(" onSuccess(Fetch)"); }
void VKAdLoadListener::onFailed() { LogLine(" onFailed"); }

void VKBannerAdListener::onShowFailed(VKAdError error) { LogLine(ShowFailedText(error)); }
void VKBannerAdListener::onClick() { LogLine(" onAdsClick"); }

// Not part of a bridge interface for this kind: it is the class's own virtual, called when a show
// is refused before reaching the bridge.
void VKInterstitialAdListener::onShowFailed(VKAdError error) { LogLine(ShowFailedText(error)); }
void VKInterstitialAdListener::onClick() { LogLine(" onAdsClick"); }
void VKInterstitialAdListener::onClose() { LogLine(" onAdsClose"); }
void VKInterstitialAdListener::onSuccess() { LogLine(" onSuccess"); }
void VKInterstitialAdListener::onFailed() { LogLine(" onFailed"); }
void VKInterstitialAdListener::onReward(float amount, const std::string& currency) {
    LogLine(RewardText(amount, currency));
}

void VKNativeAdListener::onShowFailed(VKAdError error) { LogLine(ShowFailedText(error)); }
void VKNativeAdListener::onShown() { LogLine(" onShown"); }
void VKNativeAdListener::onClick() { LogLine(" onAdsClick"); }
// Native ads log " onClose", whereas the interstitial, rewarded and splash listeners log "
// onAdsClose"; a log search needs both.
void VKNativeAdListener::onClose() { LogLine(" onClose"); }

void VKRewardedVideoAdListener::onShowFailed(VKAdError error) { LogLine(ShowFailedText(error)); }
void VKRewardedVideoAdListener::onReward(float amount, const std::string& currency) {
    LogLine(RewardText(amount, currency));
}
void VKRewardedVideoAdListener::onClick() { LogLine(" onAdsClick"); }
void VKRewardedVideoAdListener::onClose() { LogLine(" onAdsClose"); }
void VKRewardedVideoAdListener::onSuccess() { LogLine(" onSuccess"); }
void VKRewardedVideoAdListener::onFailed() { LogLine(" onFailed"); }

void VKSplashAdListener::onShowFailed(VKAdError error) { LogLine(ShowFailedText(error)); }
void VKSplashAdListener::onClick() { LogLine(" onAdsClick"); }
void VKSplashAdListener::onClose() { LogLine(" onAdsClose"); }
void VKSplashAdListener::onSuccess() { LogLine(" onSuccess"); }
void VKSplashAdListener::onFailed() { LogLine(" onFailed"); }

}  // namespace RKGame
