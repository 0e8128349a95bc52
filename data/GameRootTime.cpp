/*
 * Measures play periods in wall-clock seconds and keeps the running total of one day in the
 * preferences. Init or a resume stores the start second in mGameResumeTime; a pause or leaving the
 * game closes the period through HandleOnlineTime. That method updates the stored date and total
 * first and then calls AddOnlineTrackingPoint, which reads both back from the preferences, so the
 * order matters.
 */
#include "data/GameRootTime.h"

#include "data/PlatformPrefs.h"
#include "data/TimeUtil.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {
GameRootTime::TrackingSink& Sink() {
    static GameRootTime::TrackingSink sink;
    return sink;
}

void Send(TrackingEvent e) {
    if (Sink())
        Sink()(e);
    else
        GameLog().Info("tracking {0}/{1}", e.path, e.name);
}
}  // namespace

void GameRootTime::SetTrackingSink(TrackingSink sink) { Sink() = std::move(sink); }

PlatformPrefs* GameRootTime::Prefs() const { return prefs_ ? prefs_ : PlatformPrefs::Instance; }

void GameRootTime::Init() { mGameResumeTime = TimeUtil::GetNowTimestampS(); }

void GameRootTime::OnApplicationPause(bool paused) {
    if (paused)
        ClosePeriod();
    else
        mGameResumeTime = TimeUtil::GetNowTimestampS();
}

void GameRootTime::OnLeaveGame() { ClosePeriod(); }

void GameRootTime::ClosePeriod() {
    // The start second is needed for the count, so it is cleared only afterwards.
    HandleOnlineTime();
    mGameResumeTime = 0;
}

void GameRootTime::HandleOnlineTime() {
    if (mGameResumeTime == 0) return;
    PlatformPrefs* prefs = Prefs();
    // ClosePeriod still clears the start after this return, so the period is dropped, not retried.
    if (!prefs) {
        GameLog("GameRootTime").Warning("no play-time record to add to");
        return;
    }
    const int64_t now = TimeUtil::GetNowTimestampS();
    const int period = static_cast<int>(now - mGameResumeTime);
    int timeMode;
    // The record already belongs to today: 600 stored seconds and a period of 120 give 720.
    if (TimeUtil::IsSameDay(now, prefs->OnlineDate())) {
        prefs->SetOnlineTime(prefs->OnlineTime() + period);
        timeMode = 1;
    } else if (TimeUtil::IsSameDay(now, mGameResumeTime)) {
        // First period of a new day that also began today: the old total is replaced, not added
        // to.
        prefs->SetOnlineDate(now);
        prefs->SetOnlineTime(period);
        timeMode = 2;
    } else {
        // The period crossed midnight. From 23:50 to 00:05, 600 seconds go to the old record,
        // which is reported as mode 3 before the date changes; then 300 start the new day as mode
        // 4.
        const int64_t midnight = TimeUtil::GetTicksS(TimeUtil::StartOfDay(TimeUtil::DateTimeFromTimestampS(now)));
        prefs->SetOnlineTime(prefs->OnlineTime() + static_cast<int>(midnight - mGameResumeTime));
        AddOnlineTrackingPoint(3, now);
        prefs->SetOnlineDate(now);
        prefs->SetOnlineTime(static_cast<int>(now - midnight));
        timeMode = 4;
    }
    AddOnlineTrackingPoint(timeMode, now);
}

void GameRootTime::AddOnlineTrackingPoint(int timeMode, int64_t now) {
    PlatformPrefs* prefs = Prefs();
    if (!prefs) return;
    const std::string date = TimeUtil::GetShortTimeString(prefs->OnlineDate());
    const int total = prefs->OnlineTime();
    // Exactly 86400 still passes; a larger total is sent as an error event and the record is
    // reset.
    if (total > MAX_ONLINE_TIME_PER_DAY) {
        const std::string info = gf::Text::Format("time: {0}, date: {1}, time_mode: {2}, ", total, date, timeMode) +
                                 gf::Text::Format("now: {0}, game_resume_time: {1}", now, mGameResumeTime);
        Send({"path_login", "play_game_time_error", {{"info", info}}});
        GameLog().Error(info);
        prefs->ResetData();
        return;
    }
    // An unchanged total, as after a period of 0 seconds, is not reported again.
    if (total == mLastOnlineTime) return;
    mLastOnlineTime = total;
    Send({"path_login",
          "play_game_time",
          {{"time", std::to_string(total)},
           {"date", date},
           {"time_mode", std::to_string(timeMode)},
           {"now", std::to_string(now)}}});
}

}  // namespace RKGame
