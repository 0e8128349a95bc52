#pragma once
// The ads manager between the ads facade and the show layer, on its own persistent object named
// "AdManager" (the host addresses its foreground message to it). It tests the network before each
// request, turns rewarded failures into the facade's toast events, drains the queue on which every
// ad listener posts its results, and decides on the ad shown when the app returns to the foreground.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/MonoSingleton.h"

namespace RKGame {

class DravoHelper;

/// The game's ad kinds.
enum class AdType : int {
    Banner = 0,
    Interstitial = 1,
    FullScreen = 2,
    RewardedVideo = 3,
    NativeAd = 4,
    NativePopup = 5,
    Splash = 6
};

/// The ad units and texts of the ads setup.
struct AdConfig {
    static constexpr int TU_Reward_Common = 884001;
    static constexpr int TU_FullScreen_Common = 884010;
    static constexpr int TU_Interstitial_Common = 884010;
    static constexpr int TU_Native_Common = 884008;
    static constexpr int TU_Lumaro_Common = 884017;
    static constexpr int TU_Lumaro_HOME = 884018;
    static constexpr int TU_Banner_Common = 0;
    static constexpr int popAdRewardCoins = 50;
    static constexpr const char* Ad_NotLoad = "小视频正在赶来的路上，请稍后重试~";
    static constexpr const char* Ad_RewardInfo = "恭喜你获得{0}金币奖励~";
    static constexpr const char* Coin_NotEnough = "钻石不够";
    static constexpr const char* Interstitial_Position_Get_Reward = "get_reward";
    static constexpr const char* Interstitial_Position_Get_Items = "get_items";
    static constexpr const char* Interstitial_Position_Discharge_Items = "discharge_items";
    static constexpr const char* Interstitial_Position_Next_Level = "next_level";
    static constexpr const char* Interstitial_Position_Unlock_Item = "unlock_item";
};

/// The host's foreground message: {"isForeground": bool, "duration": integer}.
struct AppStateModel {
    bool isForeground = false;
    int64_t duration = 0;  ///< time spent in the background, in the host's unit
    /// Nothing when the text is not JSON of this shape.
    static std::optional<AppStateModel> Parse(std::string_view json, std::string* error = nullptr);
};

/// A level-to-interval table (entries in ascending level order).
struct AdIntervalConfig {
    struct LevelIntervalConfig {
        int level = 0;
        int interval_time = 0;
    };
    std::vector<LevelIntervalConfig> config;
    int GetIntervalTime(int level) const;
};

/// A list of handlers raised together.
class AdEvent {
public:
    using Handle = int;
    Handle Add(std::function<void()> handler);
    void Remove(Handle handle);
    bool Empty() const { return handlers_.empty(); }
    /// Calls each handler on a copy of the list, so a handler may add or remove others.
    void Invoke() const;

private:
    std::vector<std::pair<Handle, std::function<void()>>> handlers_;
    Handle next_ = 1;
};

class AdManager : public MonoSingleton<AdManager> {
    ENG_TYPE(AdManager, MonoSingleton<AdManager>)

public:
    enum class InfoFlowType : int {
        Type300x125 = 0,
        Type300x266 = 1,
        TypeBigImage = 2,
        TypeRightImage = 3,
        TypeWideSlim = 4
    };
    using Action = std::function<void()>;

    AdManager();
    ~AdManager() override;
    static void Reflect(eng::Reflector<AdManager>& r);

    /// Makes the show layer; called once consent is given, after the SDK has heard of it.
    void Init();
    bool IsInitiated() const { return m_DravoHelper != nullptr; }
    /// The show layer; null before Init.
    DravoHelper* Helper() const { return m_DravoHelper.get(); }

    void StartRewardAd(int tu, Action onDoneCallback, Action onFailCallback, bool showLoading,
                       const std::string& position);
    void StartFullscreenAd(int tu, std::vector<AdType> adTypes, Action onDoneCallback, Action onFailCallback,
                           bool showLoading, const std::string& position);
    /// The foreground ad at once, without its conditions (debug console).
    void StartSplashAd();
    /// The host's message when the app changes between background and foreground.
    void OnAppForeground(const std::string& stateJson);

    void StartInfoFlowAd(int tu, const std::string& uniqueId, InfoFlowType type, int x, int y, int width, int height,
                         std::function<void(int)> onShow, std::function<void(int)> onClick,
                         std::function<void(int)> onClose, std::function<void(int)> onFail,
                         const std::string& position);
    void HideInfoFlowAd(int tu, const std::string& uniqueId, bool bCache);
    void StartNativePopupAd(int tu, const std::string& layoutName, Action onClick, Action onShow, Action onClose,
                            Action onFail, const std::string& position);
    void StartBannerAd(int tu, const std::string& uniqueId, Action onShown, const std::string& position);
    void HideBannerAd(int tu);
    void StartLumaroAd(int tu, Action onDoneCallback, Action onFailCallback);

    /// Queues an action for the next drain on the main thread; callable from any thread.
    static void PostAction(Action action);
    /// Queues the action after `delay` seconds of game time.
    void PostDelay(Action action, float delay);
    /// Runs the queued actions (also those posted meanwhile); called once per frame.
    static void DrainTaskQueue();
    static size_t PendingActions();
    /// Drops what is queued (a player that ends leaves nothing for the next one).
    static void ClearTaskQueue();

    void Update() override;

    AdEvent NetworkInvalidToastEvent;  ///< a rewarded request found no network
    AdEvent AdFailedToastEvent;        ///< a rewarded request failed after it started

protected:
    /// A manager that goes (its player ends) leaves no actions behind.
    void OnDestroy() override;

private:
    /// Records "network_available" for the position as passed; answers whether the device is online.
    static bool CheckNetwork(const std::string& position);
    static std::string DefaultPosition(const std::string& position);

    std::unique_ptr<DravoHelper> m_DravoHelper;

    static inline std::mutex s_TaskMutex;
    static inline std::deque<Action> s_TaskQueue;
};

}  // namespace RKGame
