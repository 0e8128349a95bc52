#pragma once
// The SDK's ad-material module as the desktop simulates it, with the host activity's cut-screen ad
// and the ad-view helper's native pop-ups. Ad units load on the SDK's worker with a latency, a
// success rate and an eCPM; loaded material is held per unit, tested, ranked by eCPM and consumed
// by a show on the UI thread, which reports shown, reward and close through the game's proxies.
// A load fails offline; a show fails without material or while another ad is on screen.
//
// Time in the module is ad time: loads end and shows run out as Advance moves it. The main-thread
// dispatcher advances it by each frame's unscaled time, so headless a show completes after its
// duration of frames and the desktop host counts down in real time.
//
// Settings, all optional, in "<user data folder>/kelbo_ads.json":
//   {"online": true, "seed": 7,
//    "defaults": {"latency": 0.5, "successRate": 1.0, "ecpm": 10.0, "showSeconds": 5.0, "showFailRate": 0.0},
//    "units": {"884002": {"ecpm": 25.5, "cached": true, "latency": 0.2, "successRate": 0.5, ...}}}
// "online" false keeps the SDK offline whatever the device says; "cached" puts material into the
// unit at start. A damaged file is reported and the defaults are used.
//
// Overlay hook for a host that draws ads: CurrentShow() tells what is on screen and how long it
// still runs; with SetAutoClose(false) a show that ran out waits for CloseShow() (the close
// button), which the host calls; ClickShow() reports a click.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "android/JavaValue.h"

namespace eng::java {

struct KelboAdClasses {
    static constexpr const char* kMediationManager = "com.zentrac.android.mediation.MediationManager";
    static constexpr const char* kMediationHolder = "com.android.utils.pellum.sdk.Pellum";
    static constexpr const char* kPlinthAdHelper = "com.voltrik.business.func.pellum.PlinthAdHelper";
    static constexpr const char* kExecutors = "java.util.concurrent.Executors";
    static constexpr const char* kExecutorService = "java.util.concurrent.ExecutorService";
};

/// How one ad unit behaves.
struct AdUnitSettings {
    double latency = 0.5;      ///< ad seconds from request to result
    double successRate = 1.0;  ///< chance that a load brings material
    double ecpm = 10.0;
    double showSeconds = 5.0;   ///< how long a show stays on screen
    double showFailRate = 0.0;  ///< chance that a show with material still fails
    bool cached = false;        ///< material at start
};

enum class AdShowKind { Incentive, Popup, NativePopup, NativeView, Banner, Splash };

/// What is on screen.
struct AdShowState {
    int32_t unit = 0;
    AdShowKind kind = AdShowKind::Popup;
    std::string layout;     ///< a native pop-up's layout name
    double seconds = 0;     ///< the show's length
    double remaining = 0;   ///< ad seconds left; 0 once it ran out
    bool closable = false;  ///< ran out: the close button may end it
};

struct AdUnitSnapshot {
    int32_t unit = 0;
    std::string source;  ///< the kind it was registered as ("incentive", "popup", ...), empty if never
    bool loading = false;
    bool cached = false;
    double ecpm = 0;  ///< of the held material; 0 without
    int requests = 0, loaded = 0, failed = 0, shows = 0;
};

/// One Java call the module or the helper received.
struct AdCall {
    std::string method;
    std::vector<JavaValue> args;
    std::string thread;  ///< "kelbo-worker", "main-ui" or "caller"
};

struct KelboAdsSnapshot {
    bool online = true;
    std::vector<AdUnitSnapshot> units;  ///< every unit the module has heard of, by number
    std::optional<AdShowState> show;
    std::vector<AdCall> calls;         ///< the latest 512, in order
    std::vector<int32_t> cacheTuList;  ///< the last setCacheTuList
    std::map<int32_t, std::pair<float, float>> templateSizes;
    std::vector<int32_t> bannersShown;  ///< banners and native views on screen
};

class KelboAds {
public:
    /// Moves ad time: loads that are due report on the worker, a show that ran out ends on the UI
    /// thread. The main-thread dispatcher calls it each frame; tests without frames may too.
    static void Advance(double seconds);
    /// Blocks until the worker and the UI thread have run what is queued (tasks they post each
    /// other included).
    static void WaitIdle();
    /// A load in flight, an ad on screen, or work queued on the worker or the UI thread.
    static bool Busy();

    static std::optional<AdShowState> CurrentShow();
    /// The close button: ends the show on screen; false when there is none.
    static bool CloseShow();
    /// A click on the ad on screen; false when there is none.
    static bool ClickShow();
    /// Whether a show that ran out ends by itself (the default) or waits for CloseShow.
    static void SetAutoClose(bool autoClose);

    /// Forces the SDK on- or offline; nullopt follows the device (and the settings file).
    static void SetOnline(std::optional<bool> online);
    /// Replaces one unit's settings (its material stays as it is, unless `cached` asks for some).
    static void SetUnit(int32_t unit, const AdUnitSettings& settings);
    /// Drops the unit's material, as if it had expired.
    static void Expire(int32_t unit);

    static KelboAdsSnapshot Snapshot();
    static std::filesystem::path SettingsFile();
};

}  // namespace eng::java
