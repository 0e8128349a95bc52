#pragma once
// The SDK wrapper's bridge to the SDK's ad-material module and its ad-view helper class. It picks
// the thread of each Java call and converts the arguments; it decides nothing. Loads run on the ad
// worker (one Java thread, in posting order), shows and view actions on the Android UI thread,
// tests and queries synchronously on the caller's thread. Nothing here catches: a failing direct
// call surfaces as eng::AndroidJavaException; a failing posted call fails on its Java thread.
//
// With each load or show the bridge hands Java proxies of the SDK's callback interfaces. The
// queued proxies re-post every report to the main-thread queue (eng::MainThreadQueue), so the game
// hears it on the main thread in posting order; the two view proxies (banner, native) call the
// game at once on the Java thread that reports.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/VKAdTypes.h"
#include "android/AndroidJava.h"
#include "services/Dictionary.h"
#include "services/SdkHandle.h"

namespace RKGame {

class Ads {
public:
    // ---- the game-side callback interfaces ----
    class IOnFetchCallback {
    public:
        virtual ~IOnFetchCallback() = default;
        virtual void onSuccess() = 0;  ///< the load (or, for a show, the start of the show) succeeded
        virtual void onFailed() = 0;   ///< the load failed; during a show: the material could not be played
    };
    class IOnClickCallback {
    public:
        virtual ~IOnClickCallback() = default;
        virtual void onClick() = 0;
    };
    class IOnCloseCallback {
    public:
        virtual ~IOnCloseCallback() = default;
        virtual void onClose() = 0;
    };
    class IOnShownCallback {
    public:
        virtual ~IOnShownCallback() = default;
        virtual void onShown() = 0;
    };
    class IOnRewardCallback {
    public:
        virtual ~IOnRewardCallback() = default;
        virtual void onReward(float amount, const std::string& currency) = 0;
    };
    /// A view show that Java reports as failed after it was posted (banner and native views).
    class IOnShowFailedCallback {
    public:
        virtual ~IOnShowFailedCallback() = default;
        virtual void onShowFailed(VKAdError error) = 0;
    };

    using FetchCallback = std::shared_ptr<IOnFetchCallback>;
    using ClickCallback = std::shared_ptr<IOnClickCallback>;
    using CloseCallback = std::shared_ptr<IOnCloseCallback>;
    using ShownCallback = std::shared_ptr<IOnShownCallback>;
    using RewardCallback = std::shared_ptr<IOnRewardCallback>;
    using ShowFailedCallback = std::shared_ptr<IOnShowFailedCallback>;
    using ExtInfo = std::optional<Dictionary>;

    // ---- the proxies handed to Java ----
    class OnRewardAdFetchCallback : public eng::AndroidJavaProxy {
    public:
        static constexpr const char* kInterface =
            "com.voltrik.business.func.pellum.PellumManager$OnIncentiveMaterialFetchCallback";
        explicit OnRewardAdFetchCallback(FetchCallback callback);
        const FetchCallback mCallback;
    };
    /// A material load's "onSuccess" (with the material) and "onFailed", handed to the main thread.
    class MaterialFetchProxy : public eng::AndroidJavaProxy {
    public:
        MaterialFetchProxy(const char* javaInterface, FetchCallback callback);
        const FetchCallback mCallback;
    };
    class OnInterstitialAdFetchCallback : public MaterialFetchProxy {
    public:
        static constexpr const char* kInterface =
            "com.voltrik.business.func.pellum.PellumManager$OnPopupMaterialFetchCallback";
        explicit OnInterstitialAdFetchCallback(FetchCallback callback)
            : MaterialFetchProxy(kInterface, std::move(callback)) {}
    };
    class OnNativeAdFetchCallback : public MaterialFetchProxy {
    public:
        static constexpr const char* kInterface =
            "com.voltrik.business.func.pellum.PellumManager$OnEmbeddedMaterialFetchCallback";
        explicit OnNativeAdFetchCallback(FetchCallback callback)
            : MaterialFetchProxy(kInterface, std::move(callback)) {}
    };
    class OnBannerAdFetchCallback : public MaterialFetchProxy {
    public:
        static constexpr const char* kInterface =
            "com.voltrik.business.func.pellum.PellumManager$OnStripMaterialFetchCallback";
        explicit OnBannerAdFetchCallback(FetchCallback callback)
            : MaterialFetchProxy(kInterface, std::move(callback)) {}
    };
    class LoadMaterialCallBack : public eng::AndroidJavaProxy {
    public:
        static constexpr const char* kInterface = "com.zentrac.android.mediation.api.LoadMaterialCallBack";
        explicit LoadMaterialCallBack(FetchCallback callback);
        const FetchCallback mCallback;
    };
    class OnAdClickCallback : public eng::AndroidJavaProxy {
    public:
        static constexpr const char* kInterface = "com.zentrac.android.mediation.api.OnMaterialClickListener";
        explicit OnAdClickCallback(ClickCallback callback);
        const ClickCallback mCallback;
    };
    class OnAdCloseCallback : public eng::AndroidJavaProxy {
    public:
        static constexpr const char* kInterface = "com.zentrac.android.mediation.api.OnMaterialCloseListener";
        explicit OnAdCloseCallback(CloseCallback callback);
        const CloseCallback mCallback;
    };
    class OnAdRewardCallback : public eng::AndroidJavaProxy {
    public:
        static constexpr const char* kInterface = "com.zentrac.android.mediation.api.IIncentiveMaterialListener";
        explicit OnAdRewardCallback(RewardCallback callback);
        const RewardCallback mCallback;
    };
    /// Banner view reports, answered on the Java thread that reports.
    class VKBannerAdListener : public eng::AndroidJavaProxy {
    public:
        static constexpr const char* kInterface = "com.voltrik.business.ad.VKAdManager$VKBannerAdListener";
        VKBannerAdListener(ShownCallback shown, ClickCallback click, CloseCallback close,
                           ShowFailedCallback failed = nullptr);
        const ClickCallback mClickCallback;
        const CloseCallback mCloseCallback;
        const ShownCallback mShownCallback;
        const ShowFailedCallback mShowFailedCallback;  ///< hears onShowFailed, so a failed show still ends
    };
    /// Native view and native pop-up reports, answered on the Java thread that reports.
    class VKNativeAdListener : public eng::AndroidJavaProxy {
    public:
        static constexpr const char* kInterface = "com.voltrik.business.ad.VKAdManager$VKNativeAdListener";
        VKNativeAdListener(ShownCallback shown, ClickCallback click, CloseCallback close,
                           ShowFailedCallback failed = nullptr);
        const ClickCallback mClickCallback;
        const CloseCallback mCloseCallback;
        const ShownCallback mShownCallback;
        const ShowFailedCallback mShowFailedCallback;  ///< hears onShowFailed, so a failed show still ends
    };

    static constexpr const char* kPlinthAdHelper = "com.voltrik.business.func.pellum.PlinthAdHelper";
    static constexpr const char* kMediationHolder = "com.android.utils.pellum.sdk.Pellum";

    /// Takes the module, the player class, the activity, the helper and the worker, in that order.
    Ads();

    // ---- worker operations (loads) ----
    void Request_With_Callback(int tesmarId, FetchCallback onFetchCallback);
    /// Sets the template size (960 x 0 without one) at once, then loads as Request_With_Callback.
    void requestAdsByNative(int tesmar_id, const std::optional<VKSizeModel>& size, FetchCallback onFetchCallback);
    void requestAdsByBanner(int tesmar_id, const std::optional<VKSizeModel>& size, FetchCallback onFetchCallback);
    void Request(int tesmarId);
    void Request(int tesmarId, int type);
    void fetchRewardAdByNet(int tesmarId, FetchCallback onFetchCallback);
    void fetchInterstitialAdByNet(int tesmarId, FetchCallback onFetchCallback);
    void fetchNativeAdByNet(int tesmarId, FetchCallback onFetchCallback);
    void fetchBannerAdByNet(int tesmarId, FetchCallback onFetchCallback);
    void fetchIconAdByNet(int tesmar_id, FetchCallback onFetchCallback);
    void loadLumaorAd(int adSlot, FetchCallback onFetchCallback);
    /// Runs a game action on the ad worker.
    void runInWorkThread(std::function<void()> action);

    // ---- UI-thread operations (shows, removals, view notices) ----
    void showAdByReward(int tesmarId, FetchCallback fetch, ClickCallback click, CloseCallback close,
                        RewardCallback reward, bool record, const ExtInfo& extInfo);
    void showAdByReward(int tesmarId, FetchCallback fetch, ClickCallback click, CloseCallback close,
                        RewardCallback reward);
    void showAdByInterstitial(int tesmarId, FetchCallback fetch, ClickCallback click, CloseCallback close,
                              RewardCallback reward, bool record, const ExtInfo& extInfo);
    void showAdByInterstitial(int tesmarId, FetchCallback fetch, ClickCallback click, CloseCallback close,
                              RewardCallback reward);
    void showAdsByBanner(int tesmar_id, int type, const std::optional<VKSizeModel>& size, ShownCallback shown,
                         ClickCallback click, const ExtInfo& extInfo, ShowFailedCallback failed = nullptr);
    void removeAdsByBanner();
    void showAdsByNative(const std::string& uniqueId, int tesmar_id, const std::string& customLayoutName, float left,
                         float top, const std::optional<VKSizeModel>& size, ShownCallback shown, ClickCallback click,
                         CloseCallback close, const ExtInfo& extInfo, ShowFailedCallback failed = nullptr);
    void showAdsByNative(const std::string& uniqueId, int tesmar_id, int style, float left, float top,
                         const std::optional<VKSizeModel>& size, ShownCallback shown, ClickCallback click,
                         CloseCallback close, const std::string& borderBackground, int borderPadding, int borderCorner,
                         const ExtInfo& extInfo, ShowFailedCallback failed = nullptr);
    void showAdsByNativeAsPopup(int tesmar_id, const std::string& customLayoutName, ShownCallback shown,
                                ClickCallback click, CloseCallback close, const ExtInfo& extInfo,
                                ShowFailedCallback failed = nullptr);
    void removeAdsByNative();
    void onNativeAdViewShown(const std::string& uniqueId);
    void onNativeAdViewHidden(const std::string& uniqueId);
    void clickOnCurrentIconAd(int tesmar_id);

    // ---- direct operations ----
    bool HasCache(int tesmarId);
    /// The candidate whose loaded material ranks highest; 0 (and no Java call) without a list.
    int getHighestEcpmMaterialSpace(const std::vector<int>* candidateTu);
    int getHighestEcpmMaterialSpace(const std::vector<int>& candidateTu) {
        return getHighestEcpmMaterialSpace(&candidateTu);
    }
    bool allowRequestMaterial(int tesmarId);
    double getEcpmWithTu(int tesmarId);
    void destroyIconAd(int tesmar_id);
    std::string getCurrentIconAdImageUrl(int tesmar_id);
    bool hasLumaroCache(int adSlot);
    void destroyLumaroCache(int adSlot);
    void recordLumaroAdImpression(int adSlot);
    std::string getLumaroIconUrl(int adSlot);
    std::string getLumaroAppName(int adSlot);
    std::string getLumaroPkgName(int adSlot);
    void clickLumaroAd(int adSlot);
    int getLumaroSSPId(int adSlot);
    int getLumaroMediaType(int adSlot);
    double getLumaroEcpm(int adSlot);
    std::string getLumaroPID(int adSlot);

    /// The native view's layout name for a style (1 "full_v2", 2 "feeds_banner", 3 "full_v6",
    /// 4 "full_bottom", else "default").
    static std::string NativeLayoutForStyle(int style);
    /// A view size as Java receives it: each side truncated toward zero when above 0, else -1
    /// (width, fill the parent) and -2 (height, wrap the content).
    static std::pair<int32_t, int32_t> ViewSize(const std::optional<VKSizeModel>& size);

private:
    void runInUiThread(std::function<void()> action);
    /// A load on the SDK worker through the ad module's `javaMethod`, reported to a proxy of kind `Callback`.
    template <class Callback>
    void FetchOnWorker(const char* javaMethod, int tesmarId, FetchCallback onFetchCallback);
    eng::AndroidJavaObject ExtMap(const ExtInfo& extInfo) const;

    // Taken on first use, so the bridge can be made before the Java side runs.
    SdkHandle mPellum;
    eng::AndroidJavaClass mPlinthPlayer;
    SdkHandle mActivity;
    SdkHandle mPlinthAdHelper;
    SdkHandle mExecutorService;
};

}  // namespace RKGame
