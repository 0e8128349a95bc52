#pragma once
// The game's thin layer over the parts of the maker's SDK that the ad bridge does not cover: the
// privacy choice, the mediation manager's material sources and eCPM peek, splash loads through the
// bridge, and the cut-screen (splash) ad of the host activity, whose reports are posted to the ads
// manager's queue. Every call is a synchronous call from the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "android/AndroidJava.h"
#include "services/Dictionary.h"
#include "services/SdkHandle.h"
#include "shell/Singleton.h"

namespace RKGame {

class VKAdLoadListener;

class AdsExt : public Singleton<AdsExt> {
    friend class Singleton<AdsExt>;

public:
    using Action = std::function<void()>;

    /// The request strategy handed with the list of units the SDK keeps loaded.
    class CacheTuRequestStrategy : public eng::AndroidJavaProxy {
    public:
        static constexpr const char* kInterface = "com.zentrac.android.mediation.api.CacheTuRequestStrategy";
        explicit CacheTuRequestStrategy(int maxPid);
        const int mMaxPid;
    };

    /// The host's cut-screen ad reports; each posts its action to the ads manager's queue.
    class SplashAdListener : public eng::AndroidJavaProxy {
    public:
        static constexpr const char* kInterface = "com.game.quarro.merrowlin.CutScreenAdListener";
        SplashAdListener(Action onShown, Action onShowFailed, Action onClose);
        const Action mOnShown;
        const Action mOnShowFailed;
        const Action mOnClose;
    };

    /// Tells the SDK of the privacy choice, then lets it run its after-consent start-up.
    void SetPrivacyPolicyState(bool hasAccepted);

    /// Registers each unit with the mediation manager, in order; stops (and logs) at the first failure.
    void CreateIncentiveSource(const std::vector<int>& tuArray);
    void CreatePopupSource(const std::vector<int>& tuArray);
    void CreateSplashSource(const std::vector<int>& tuArray);
    void CreateStripSource(const std::vector<int>& tuArray);
    void CreateEmbeddedSource(const std::vector<int>& tuArray);
    void SetCacheTuList(const std::vector<int>& tuList);
    /// The eCPM of the unit's loaded material; -2 when the SDK call fails.
    double PeekMaterialEcpm(int tu);

    void LoadSplashAd(int tu, std::shared_ptr<VKAdLoadListener> listener);
    void ShowSplashAd(int tu, Action onShown, Action onShowFail, Action onClose,
                      const std::optional<Dictionary>& extInfo = std::nullopt);
    /// False only while the preload procedure is the current one.
    bool IsTimeToShowSwitchAd();

private:
    AdsExt();
    eng::AndroidJavaObject MediationManager() const;
    void CreateSources(const char* operation, const char* javaMethod, const char* errorPrefix,
                       const std::vector<int>& tuArray, bool embedded);

    // Taken on first use: the manager is made at launch, before the Java side may be up.
    SdkHandle mNativeAds;
    SdkHandle mActivity;
};

}  // namespace RKGame
