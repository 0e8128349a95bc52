#pragma once
// The listener bases of the SDK wrapper's ad side. Each implements the bridge's callback
// interfaces by calling its own overridable operation of the same name, whose default only writes
// one console line: the ad unit, then a fixed text ("884001 onShowFailedVKAD_ERROR_NO_CACHE").
// The game derives its listeners from these. Hold them in std::shared_ptr: the Java side keeps
// the proxies, and through them the listeners, alive while it may still report.
//
// What reaches a listener during a show:
//   rewarded and interstitial shows: onSuccess when the ad is on screen, onFailed when the SDK
//     could not play it (the show has failed), onReward, onClick, onClose when it is gone;
//   native views and pop-ups: onShown, onClick, onClose, and onShowFailed when the SDK could not
//     show it; these arrive on a Java thread, so a receiver only posts to the ads manager's queue;
//   any show the per-kind statics refuse: onShowFailed (no material -1, offline -3), on the
//     caller's thread before the show call returns.
#include <atomic>
#include <string>

#include "services/Ads.h"
#include "services/VKAdTypes.h"

namespace RKGame {

/// The one field every listener base carries: the ad unit it last served.
class VKAdListenerBase {
public:
    virtual ~VKAdListenerBase() = default;
    std::atomic<int> adSlot{0};

protected:
    /// "<adSlot><text>" to the console at information level.
    void LogLine(const std::string& text) const;
};

class VKAdLoadListener : public VKAdListenerBase, public Ads::IOnFetchCallback {
public:
    void onSuccess() override;  ///< " onSuccess(Fetch)"
    void onFailed() override;   ///< " onFailed"
};

class VKBannerAdListener : public VKAdListenerBase, public Ads::IOnClickCallback, public Ads::IOnShowFailedCallback {
public:
    void onShowFailed(VKAdError error) override;
    void onClick() override;
};

class VKInterstitialAdListener : public VKAdListenerBase,
                                 public Ads::IOnClickCallback,
                                 public Ads::IOnCloseCallback,
                                 public Ads::IOnFetchCallback,
                                 public Ads::IOnRewardCallback {
public:
    virtual void onShowFailed(VKAdError error);
    void onClick() override;
    void onClose() override;  ///< " onAdsClose"
    void onSuccess() override;
    void onFailed() override;
    void onReward(float amount, const std::string& currency) override;
};

class VKNativeAdListener : public VKAdListenerBase,
                           public Ads::IOnClickCallback,
                           public Ads::IOnShownCallback,
                           public Ads::IOnCloseCallback,
                           public Ads::IOnShowFailedCallback {
public:
    void onShowFailed(VKAdError error) override;
    void onShown() override;
    void onClick() override;
    void onClose() override;  ///< " onClose"
};

class VKRewardedVideoAdListener : public VKAdListenerBase,
                                  public Ads::IOnRewardCallback,
                                  public Ads::IOnClickCallback,
                                  public Ads::IOnCloseCallback,
                                  public Ads::IOnFetchCallback {
public:
    virtual void onShowFailed(VKAdError error);
    void onReward(float amount, const std::string& currency) override;
    void onClick() override;
    void onClose() override;
    void onSuccess() override;
    void onFailed() override;
};

class VKSplashAdListener : public VKAdListenerBase,
                           public Ads::IOnClickCallback,
                           public Ads::IOnCloseCallback,
                           public Ads::IOnFetchCallback {
public:
    virtual void onShowFailed(VKAdError error);
    void onClick() override;
    void onClose() override;
    void onSuccess() override;
    void onFailed() override;
};

/// The amount in its shortest decimal form ("2", "0.5").
std::string ShortestDecimal(float amount);

}  // namespace RKGame
