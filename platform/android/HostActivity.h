#pragma once
// The game's Android host as the desktop simulates it: the engine player's current activity with
// its UI thread, loading indicator, toasts, vibration, store page and cut-screen ad, the few
// Android classes the game builds intents and toasts from, and the game's bridge class. What the
// host shows is kept as state that an overlay or a test reads.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "android/JavaValue.h"

namespace eng::java {

struct HostClasses {
    static constexpr const char* kPlayer = "com.plinth.player.PlinthPlayer";  ///< static currentActivity
    static constexpr const char* kActivity = "com.game.quarro.merrowlin.MerrowlinActivity";
    static constexpr const char* kBridge = "com.game.quarro.merrowlin.PlinthBridge";
    static constexpr const char* kCutScreenAdListener = "com.game.quarro.merrowlin.CutScreenAdListener";
};

struct ToastRecord {
    std::string text;
    int32_t duration = 0;  ///< Toast.LENGTH_SHORT (0) or LENGTH_LONG (1)
    std::chrono::steady_clock::time_point shownAt;
};
struct VibrationRecord {
    int64_t milliseconds = 0;
    int32_t amplitude = 0;
    std::chrono::steady_clock::time_point at;  ///< when the pulse began, on the real clock
};
struct CutScreenAdCall {
    std::string adUnit;
    JavaObjectPtr listener;  ///< the game's CutScreenAdListener proxy
};
struct IntentRecord {
    std::string action, data, component;
    std::vector<std::string> categories;
    int32_t flags = 0;
};

struct HostSnapshot {
    bool loadingShown = false;
    int loadingShows = 0;
    std::vector<ToastRecord> toasts;  ///< each list keeps the latest 256 calls
    std::vector<VibrationRecord> vibrations;
    std::vector<std::string> storePagesOpened;   ///< the store address of each JumpToGPStore
    std::vector<std::string> systemPagesOpened;  ///< every address the activity handed to the desktop
    std::vector<CutScreenAdCall> cutScreenAds;
    std::vector<IntentRecord> startedActivities;
    int homePageEnters = 0;
    bool inBackground = false;  ///< between OnPause and OnResume
    bool notificationsEnabled = true;
    int pushSettingOpens = 0;
    bool ostrelOn = false;
};

class HostActivity {
public:
    static HostSnapshot Snapshot();
    /// The text of the toast on screen now, if any.
    static std::optional<std::string> VisibleToast();
    static bool LoadingShown();
    /// The latest vibration pulse, if any (the desktop host shakes its content while one runs).
    static std::optional<VibrationRecord> LastVibration();
    /// The desktop's counterpart of this app's system details page: its data folder.
    static std::string AppDetailsAddress();
    static constexpr const char* kActionView = "android.intent.action.VIEW";
    /// What the bridge class answers to isNotificationEnabled().
    static void SetNotificationsEnabled(bool enabled);
    /// Blocks until the UI thread has run everything posted to it before the call.
    static void WaitForUiThread();
    /// A message from the host to a scene object's method, delivered on the main thread.
    static void SendMessageToScene(std::string objectName, std::string method, std::optional<std::string> arg);

    /// The activity's lifecycle as the system drives it, on the main thread. OnPause: the engine player
    /// hears OnApplicationPause(true), then the object "AdManager" gets "OnAppForeground" with
    /// {"isForeground": false, "duration": 0}. OnResume: OnApplicationPause(false), then
    /// {"isForeground": true, "duration": s}, s being the whole seconds spent in the background by the
    /// wall clock. A pause while paused, or a resume while running, does nothing.
    static void OnPause();
    static void OnResume();
    static constexpr const char* kForegroundReceiver = "AdManager";
    /// The launch scene's objects the host sends its other messages to.
    static constexpr const char* kGameMainReceiver = "GameMain";             ///< campaign, media source, push
    static constexpr const char* kCallHelperReceiver = "AndroidCallHelper";  ///< launch-ad results
    static constexpr const char* kForegroundMessage = "OnAppForeground";
};

}  // namespace eng::java
