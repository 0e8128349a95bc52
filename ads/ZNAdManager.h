#pragma once
// The one entry for gameplay code and screens that want an ad. Every call names a placement; the
// answer comes through callbacks. Rewarded requests are paid when the ad shown for them closes,
// whatever kind of ad it was; interstitials first pass the gate and are taken one at a time.
#include <functional>
#include <string>

#include "data/GameText.h"
#include "data/InterAdsSetting.h"
#include "engine/Component.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

/// The placement names that callers pass.
struct AdsTuKey {
    static constexpr const char* TU_REWARD_1 = "a3f0c91d5e7b2468";
    static constexpr const char* TU_INTERSTITIAL = "6b1e4d8a0c2f9357";
    static constexpr const char* TU_HOMEPAGE_BANNER = "d94c27e1b05a8f36";
    static constexpr int TU_REWARD_1_TU = 1003755;
    static constexpr int TU_INTERSTITIAL_TU = 1003756;
    static constexpr int TU_HOMEPAGE_BANNER_TU = 1003757;

    static constexpr const char* tarnwick_get_cash_F = "get_reward";
    static constexpr const char* tarnwick_get_product_F = "get_items";
    static constexpr const char* tarnwick_sell_product_F = "discharge_items";
    static constexpr const char* tarnwick_use_cash_F = "unlock_item";
    static constexpr const char* next_level = "next_level";  ///< the lift
    static constexpr const char* tarnwick_porter_number_R = "tarnwick_porter_number_R";
    static constexpr const char* tarnwick_porter_capacity_R = "tarnwick_porter_capacity_R";
    static constexpr const char* tarnwick_porter_speed_R = "tarnwick_porter_speed_R";
    static constexpr const char* tarnwick_porter_R = "tarnwick_porter_R";  ///< any other porter upgrade
    static constexpr const char* tarnwick_overseer_activate_R = "tarnwick_overseer_activate_R";
    static constexpr const char* tarnwick_infinite_stack_R = "tarnwick_infinite_stack_R";
    static constexpr const char* tarnwick_double_revenue_R = "tarnwick_double_revenue_R";
    static constexpr const char* tarnwick_tool_gift_R = "tarnwick_tool_gift_R";
    static constexpr const char* tarnwick_factory_speed_W = "tarnwick_factory_speed_W_R";
    static constexpr const char* tarnwick_factory_speed_S = "tarnwick_factory_speed_S_R";
    static constexpr const char* tarnwick_factory_loads_C = "tarnwick_factory_loads_C_R";
    static constexpr const char* tarnwick_factory_other =
        "tarnwick_TEstetstetetetetete";  ///< any other factory upgrade
    static constexpr const char* tarnwick_skin_jewels_R = "tarnwick_skin_jewels_R";
    static constexpr const char* tarnwick_jewels_shop_R = "tarnwick_jewels_shop_R";
    static constexpr const char* tarnwick_jewels_case_R = "tarnwick_jewels_case_R";
    static constexpr const char* debug_dialog_reward = "debug_dialog_reward";
    static constexpr const char* debug_dialog_fullscreen = "debug_dialog_fullscreen";
};

/// The SDK's ad kinds of the facade's cache question.
enum class ADType : int { None = 0, Reward = 1, FullScreen = 2 };

class ZNAdManager : public MonoSingleton<ZNAdManager> {
    ENG_TYPE(ZNAdManager, MonoSingleton<ZNAdManager>)

public:
    using TextCallback = std::function<void(const std::string&)>;
    using RewardCallback = std::function<void(const std::string&, const std::string&)>;
    using FailCallback = std::function<void(const std::string&, int)>;

    static constexpr const char* kShouldShowInterAds = InterAdsSetting::Key;
    /// Dictionary keys of the two toasts.
    static constexpr std::string_view kNetworkInvalidToast = GameText::NetworkError;
    static constexpr std::string_view kAdFailedToast = GameText::AdNotReady;

    ~ZNAdManager() override;

    /// A rewarded request at placement `pm`. On success `rewardCallBack("", "")` then
    /// `closeCallBack("")`; on failure `failCallBack("", 0)`. The shown and click callbacks are
    /// accepted and never called. Any callback may be empty.
    void ShowRewardedAD(const std::string& pm, TextCallback shownCallBack = nullptr,
                        TextCallback clickCallBack = nullptr, TextCallback closeCallBack = nullptr,
                        RewardCallback rewardCallBack = nullptr, FailCallback failCallBack = nullptr);
    /// An interstitial at position `pm`; true when a request was started. `closeCallBack("")` runs
    /// when the gate refuses and when the interstitial has closed.
    bool showInterstitialAD(const std::string& pm, TextCallback closeCallBack = nullptr);
    void showBannerAD(const std::string& /*placement_id*/) {}
    void hideBannerAD() {}
    bool hasCachedAds(ADType /*type*/) const { return true; }
    bool IsRewardedAdReady() const { return true; }
    /// An interstitial request is under way.
    bool IsInterstitialAdLoading() const { return mIsInterstitialAdLoading; }

    /// The stored setting, false when absent.
    static bool ShouldShowInterAds();
    /// Stores the value in the settings store (without a flush).
    static void SetShouldShowInterAds(bool value);

    void OnNetworkInvalidToastEvent();
    void OnAdFailedToastEvent();

    void Start() override;

protected:
    void OnDestroy() override;

private:
    void BindToasts();
    void UnbindToasts();

    bool mIsInterstitialAdLoading = false;
    bool m_toastsBound = false;
    int m_networkToastHandle = 0;
    int m_failedToastHandle = 0;
};

}  // namespace RKGame
