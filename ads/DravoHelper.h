#pragma once
// The show layer under the ads manager. A rewarded or full-screen request becomes one load of the
// requested unit; whatever that load's outcome, the loaded unit of the wanted kinds with the
// highest eCPM is played (so a rewarded request may end in an interstitial), and its close is the
// request's done. Every SDK notice reaches game code through the ads manager's main-thread queue.
// Also the foreground ad, the native pop-up, the banner, the in-feed ad and the self-operated load.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ads/AdManager.h"
#include "ads/DravoTuCache.h"
#include "ads/VKAdManager.h"

namespace RKGame {

/// The end of one ad request: the first of done or fail runs, anything after it is ignored (a
/// close after a failed show, a failure after a close).
class AdRequestEnd {
public:
    AdRequestEnd(std::function<void()> done, std::function<void()> fail)
        : done_(std::move(done)), fail_(std::move(fail)) {}
    void Done();
    void Fail();
    bool Ended() const { return ended_; }

private:
    std::function<void()> done_, fail_;
    bool ended_ = false;
};

class DravoHelper {
public:
    using Action = std::function<void()>;
    using CacheTuType = DravoTuCache::CacheTuType;

    /// Tracking statuses of the ad point.
    static constexpr int kStatusRequest = 2;
    static constexpr int kStatusShown = 1;
    static constexpr int kStatusFailed = 0;
    static constexpr int kBannerResult = 66;

    class DVRewardAdCallback : public VKRewardedVideoAdListener {
    public:
        DVRewardAdCallback(Action onAdClose, Action onAdShowFail, Action onAdShowSuc);
        void onClose() override;
        void onShowFailed(VKAdError error) override;
        void onSuccess() override;
        /// During a show the SDK reports material it could not play this way: the show failed.
        void onFailed() override;

    private:
        Action onAdClose, onAdShowFail, onAdShowSuc;
    };

    class DVInterstitialAdListener : public VKInterstitialAdListener {
    public:
        DVInterstitialAdListener(Action onAdClose, Action onAdShowFail, Action onAdShowSuc);
        void onClose() override;
        void onShowFailed(VKAdError error) override;
        void onSuccess() override;
        void onFailed() override;  ///< the show failed
        void onReward(float amount, const std::string& currency) override;

    private:
        Action onAdClose, onAdShowFail, onAdShowSuc;
    };

    class DVAdNativeListener : public VKNativeAdListener {
    public:
        DVAdNativeListener(Action onClickCall, Action onShowSuc, Action onShowFail, Action onCloseAction);
        void onShowFailed(VKAdError error) override;
        void onShown() override;
        void onClick() override;
        void onClose() override;

    private:
        Action mOnCloseAction, mOnClickAction, mOnShownAction, mOnShowFailed;
    };

    class DVAdBannerListener : public VKBannerAdListener {
    public:
        DVAdBannerListener(Action onClick, Action onShown, Action onShowFailed);
        void onShowFailed(VKAdError error) override;
        void onClick() override;

    private:
        Action mOnClickAction, mOnShownAction, mOnShowFailed;
    };

    /// Opens the loading form (10014) while the load runs when asked to; both results are posted.
    class DVAdLoadListener : public VKAdLoadListener {
    public:
        DVAdLoadListener(Action onAdLoadSuc, Action onAdLoadFail, bool isShowLoading, const std::string& position);
        void onSuccess() override;
        void onFailed() override;

    private:
        void Finish(const Action& action);
        Action onAdLoadSuc, onAdLoadFail;
        bool isShowLoading = false;
    };

    class DVSplashAdListener : public VKSplashAdListener {
    public:
        DVSplashAdListener(Action onShown, Action onShowFail, Action onClose);
        void onShowFailed(VKAdError error) override;
        void onFailed() override;
        void onClick() override;
        void onClose() override;

    private:
        Action mOnShown, mOnShowFail, mOnClose;
    };

    // ---- rewarded and full-screen road ----
    void StartRewardAd(int tu, Action onAdDone, Action onVideoAdFailed, bool showLoading, const std::string& position);
    void StartFullScreenAd(int tu, std::vector<AdType> adTypes, Action onAdDone, Action onVideoAdFailed,
                           bool showLoading, const std::string& position);
    void DoShowFullScreenAd(int tu, const std::vector<AdType>& adTypes, Action onAdDone, Action onVideoAdFailed,
                            bool showLoading, const std::string& position);
    void DoShowRewardAd(int tu, Action onAdDone, Action onVideoAdFailed, bool showLoading, const std::string& position);

    void LogAdPoint(const std::string& position, int status, int tu, AdType adType);
    /// The ads manager's show layer; null once it is gone. Late SDK notices reach it through this,
    /// never through a pointer taken earlier.
    static DravoHelper* Live();
    /// LogAdPoint on the live show layer.
    static void LogPoint(const std::string& position, int status, int tu, AdType adType);
    static CacheTuType Convert(AdType type);
    static AdType Convert(CacheTuType type);
    static const char* TrackingText(AdType type);
    static const char* Name(AdType type);

    // ---- foreground, native pop-up, banner, in-feed, self-operated ----
    void StartFeedsAd(int tu, const std::string& position, Action onAdDone, Action onAdFail);
    void StartNativePopupAd(int tu, const std::string& layoutName, Action onClick, Action onShow, Action onClose,
                            Action onFail, const std::string& position);
    int showBannerAd(int tu, int gravity, Action onShow, const std::string& position);
    void hideBannerAd(int tu);
    void ShowInfoFlowAd(int tu, const std::string& uniqueId, AdManager::InfoFlowType type, int x, int y, int width,
                        int height, std::function<void(int)> onShow, std::function<void(int)> onClose,
                        std::function<void(int)> onClick, std::function<void(int)> onFail, const std::string& position);
    void DoShowInfoFlowAd(int tu, const std::string& uniqueId, AdManager::InfoFlowType type, int x, int y, int width,
                          int height, std::function<void(int)> onShow, std::function<void(int)> onClick,
                          std::function<void(int)> onClose, std::function<void(int)> onFail,
                          const std::string& position);
    void HideInfoFlowAd(int tu, const std::string& uniqueId, bool bCache);
    void StartLumaroAd(int tu, Action onAdDone, Action onAdFailed);
    void OnMuteAudioAdStart() {}
    void OnMuteAudioAdFinish() {}
    /// The in-feed layout of a type.
    static std::string InfoFlowLayout(AdManager::InfoFlowType type);

    int LastBannerTu() const { return lastBannerTu; }
    int LastNativeTu() const { return mLastNativeTu; }

private:
    std::unordered_map<std::string, float> adTimeDic;  ///< placement -> real time of its latest rewarded request
    int lastBannerTu = 0;
    int mLastNativeTu = 0;
};

}  // namespace RKGame
