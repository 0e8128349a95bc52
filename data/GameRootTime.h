#pragma once
// Play time per local calendar day: each play period (start or resume to pause or leave) is added
// to the day record and reported as a tracking event.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace RKGame {

class PlatformPrefs;

/// A tracking event as the usage module takes it: path, name, text parameters in order. Its own
/// name, so it cannot clash at link time with the tracking catalogue's entry type.
struct PlayTimeTrackingEvent {
    std::string path;
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
};
using TrackingEvent = PlayTimeTrackingEvent;

class GameRootTime {
public:
    static constexpr int MAX_ONLINE_TIME_PER_DAY = 86400;

    /// Where the reports go; the tracking layer installs it. Without one they are only logged at debug.
    using TrackingSink = std::function<void(const TrackingEvent&)>;
    static void SetTrackingSink(TrackingSink sink);

    /// Works on `prefs`, or on PlatformPrefs::Instance when null.
    explicit GameRootTime(PlatformPrefs* prefs = nullptr) : prefs_(prefs) {}

    void Init();  ///< the app starts: a play period begins
    void OnApplicationPause(bool paused);
    void OnLeaveGame();
    /// Adds the period since the last start or resume to the day record and reports it.
    void HandleOnlineTime();
    void AddOnlineTrackingPoint(int timeMode, int64_t now);

    int64_t GameResumeTime() const { return mGameResumeTime; }  ///< 0 while no period runs
    int LastOnlineTime() const { return mLastOnlineTime; }

private:
    PlatformPrefs* Prefs() const;
    /// Counts the running period and closes it, so a pause followed by a quit counts it once.
    void ClosePeriod();

    PlatformPrefs* prefs_;
    int64_t mGameResumeTime = 0;
    int mLastOnlineTime = 0;
};

}  // namespace RKGame
