// Local days, duration texts and the daily play-time record across midnight, in a fixed offset
// and in a time zone from TZ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "data/GameRootTime.h"
#include "data/PlatformPrefs.h"
#include "data/TimeUtil.h"
#include "data/TimeUtils.h"
#include "engine/WallClock.h"

using namespace RKGame;

namespace {

// Turns a UTC calendar time into Unix seconds. timegm ignores TZ, so the expected values do not
// depend on the zone under test. tm counts years from 1900 and months from 0, so January 2026 is
// stored as 126 and 0.
int64_t UtcSeconds(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<int64_t>(timegm(&tm));
}

/// A zone set either as a fixed offset or through TZ, with the local-to-Unix offset it has in January.
struct Zone {
    const char* name;
    std::optional<int> offsetMinutes;  ///< fixed offset; else `tz`
    const char* tz;
    int januaryOffsetMinutes;
};

// Runs each test once per Zone, with the clock set by hand through SetNow and the tracking events
// collected in `events`. Tests state their times as local ones through Local, so the same
// expectations hold in both zones.
class ClockTest : public ::testing::TestWithParam<Zone> {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        // The optional keeps an unset TZ apart from an empty one, so that TearDown can restore
        // either state exactly.
        oldTz_ = old ? std::optional<std::string>(old) : std::nullopt;
        if (GetParam().offsetMinutes) {
            eng::WallClock::SetUtcOffsetMinutes(GetParam().offsetMinutes);
        } else {
            setenv("TZ", GetParam().tz, 1);
            // The C library takes a changed TZ over when tzset is called, so setenv alone is not
            // enough.
            tzset();
        }
        // The sink captures `this`, so it must be replaced before the fixture is destroyed;
        // TearDown does that first.
        GameRootTime::SetTrackingSink([this](const TrackingEvent& e) { events.push_back(e); });
    }
    void TearDown() override {
        GameRootTime::SetTrackingSink({});
        eng::WallClock::UseSystem();
        if (oldTz_)
            setenv("TZ", oldTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    /// Unix seconds of a local January time.
    int64_t Local(int y, int mo, int d, int h, int mi, int s = 0) const {
        // The offset is local minus UTC, so it is subtracted. At -300 minutes, local midnight
        // becomes 05:00 UTC. The January offset is fixed, so a date in summer time would come out
        // wrong for the zone with a daylight rule.
        return UtcSeconds(y, mo, d, h, mi, s) - int64_t(GetParam().januaryOffsetMinutes) * 60;
    }
    // SetFixed takes milliseconds, while the tests count in seconds.
    void SetNow(int64_t unixSeconds) { eng::WallClock::SetFixed(unixSeconds * 1000); }
    // A missing key gives a text that no expected value equals, so the comparison fails with a
    // readable message.
    std::string Param(const TrackingEvent& e, const std::string& key) const {
        for (auto& [k, v] : e.params)
            if (k == key) return v;
        return "<none>";
    }

    std::vector<TrackingEvent> events;

private:
    std::optional<std::string> oldTz_;
};

TEST_P(ClockTest, LocalDaysAndTimeStamps) {
    // One second before local midnight separates local days from UTC days: at -300 minutes it is
    // already 04:59:59 UTC on the 15th, yet the local date must read the 14th. Adding one second
    // crosses into the next local day.
    const int64_t lateEvening = Local(2026, 1, 14, 23, 59, 59);
    SetNow(lateEvening);
    EXPECT_EQ(TimeUtil::GetNowTimestampS(), lateEvening);
    EXPECT_EQ(TimeUtils::GetTimeStamp(false), lateEvening * 1000);
    EXPECT_EQ(TimeUtils::NowTimeStamp(), lateEvening);
    EXPECT_EQ(TimeUtil::GetShortTimeString(lateEvening), "20260114");
    EXPECT_TRUE(TimeUtil::IsSameDayWithNow(Local(2026, 1, 14, 0, 0)));
    EXPECT_FALSE(TimeUtil::IsSameDay(lateEvening, lateEvening + 1));
    EXPECT_EQ(TimeUtil::GetTicksS(TimeUtil::DateTimeFromTimestampS(lateEvening)), lateEvening);
    EXPECT_EQ(TimeUtil::GetTicksS(TimeUtils::GetToday()), Local(2026, 1, 14, 0, 0));
    EXPECT_EQ(TimeUtils::ConvertDateTimeLong(TimeUtils::GetDateTime(lateEvening)), lateEvening);

    // The parser checks the calendar as well as the form: 29 February passes in 2024 and fails in
    // 2023. A missing or non-numeric part fails too, and a parsed date starts at hour 0.
    DateTime d;
    ASSERT_TRUE(TimeUtil::GetTimeFromString("2024/2/29", d));
    EXPECT_EQ(TimeUtil::GetShortTimeString(d), "20240229");
    EXPECT_EQ(d.hour, 0);
    EXPECT_FALSE(TimeUtil::GetTimeFromString("2023/2/29", d));
    EXPECT_FALSE(TimeUtil::GetTimeFromString("2024/2", d));
    EXPECT_FALSE(TimeUtil::GetTimeFromString("2024/2/x", d));
}

TEST_P(ClockTest, PlayAcrossMidnightCountsBothDays) {
    PlatformPrefs prefs;
    // The stored day is the 14th with 100 s already played. The period from 23:50 to 00:10 is
    // split at midnight: 100 + 600 = 700 s for the 14th with mode 3, then 600 s for the 15th with
    // mode 4. Only the new day's 600 s stay stored.
    prefs.SetOnlineDate(Local(2026, 1, 14, 9, 0));
    prefs.SetOnlineTime(100);
    GameRootTime clock(&prefs);
    // The clock must be set before Init, because the period is measured from that moment.
    SetNow(Local(2026, 1, 14, 23, 50));
    clock.Init();
    SetNow(Local(2026, 1, 15, 0, 10));
    clock.OnApplicationPause(true);

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "play_game_time");
    EXPECT_EQ(events[0].path, "path_login");
    EXPECT_EQ(Param(events[0], "time"), "700");
    EXPECT_EQ(Param(events[0], "date"), "20260114");
    EXPECT_EQ(Param(events[0], "time_mode"), "3");
    EXPECT_EQ(Param(events[1], "time"), "600");
    EXPECT_EQ(Param(events[1], "date"), "20260115");
    EXPECT_EQ(Param(events[1], "time_mode"), "4");
    EXPECT_EQ(prefs.OnlineTime(), 600);
    EXPECT_TRUE(TimeUtil::IsSameDay(prefs.OnlineDate(), Local(2026, 1, 15, 12, 0)));

    // Quitting right after the pause does not count the period again.
    SetNow(Local(2026, 1, 15, 0, 15));
    clock.OnApplicationPause(true);
    clock.OnLeaveGame();
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(prefs.OnlineTime(), 600);

    // The resume at 00:15 opens a new period, and leaving at 00:16 adds 60 s to the stored 600.
    // The time between the first pause and the resume is not counted.
    clock.OnApplicationPause(false);
    SetNow(Local(2026, 1, 15, 0, 16));
    clock.OnLeaveGame();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(Param(events[2], "time"), "660");
    EXPECT_EQ(Param(events[2], "time_mode"), "1");
}

// The first zone goes through the fixed offset and never reads `tz`, so nullptr is fine there. The
// second is a POSIX rule string, where EST5 means five hours behind UTC, hence -300.
INSTANTIATE_TEST_SUITE_P(Zones, ClockTest,
                         ::testing::Values(Zone{"Plus8", 480, nullptr, 480},
                                           Zone{"NewYorkRule", std::nullopt, "EST5EDT,M3.2.0,M11.1.0", -300}),
                         [](const auto& info) { return std::string(info.param.name); });

// The empty subclass forms a suite of its own, and a parameterised suite gets its values from its
// own instantiation, which is why the zones are listed again below.
class PlayTimeTest : public ClockTest {};

TEST_P(PlayTimeTest, NewDayCorruptTotalsAndUnchangedTotals) {
    PlatformPrefs prefs;
    GameRootTime clock(&prefs);

    // First period of a day with an older day stored: mode 2 with the period's length.
    prefs.SetOnlineDate(Local(2026, 1, 10, 12, 0));
    // The 5000 s belong to the 10th and must not leak into the 14th: the report says 300, not
    // 5300.
    prefs.SetOnlineTime(5000);
    SetNow(Local(2026, 1, 14, 8, 0));
    clock.Init();
    SetNow(Local(2026, 1, 14, 8, 5));
    clock.OnApplicationPause(true);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Param(events[0], "time_mode"), "2");
    EXPECT_EQ(Param(events[0], "time"), "300");
    EXPECT_EQ(Param(events[0], "now"), std::to_string(Local(2026, 1, 14, 8, 5)));

    // A resume and pause within the same second changes nothing and sends nothing.
    clock.OnApplicationPause(false);
    clock.OnApplicationPause(true);
    EXPECT_EQ(events.size(), 1u);

    // Exactly a full day is still a normal report.
    prefs.SetOnlineTime(86400 - 60);
    clock.OnApplicationPause(false);
    SetNow(Local(2026, 1, 14, 8, 6));
    clock.OnApplicationPause(true);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "play_game_time");
    EXPECT_EQ(Param(events[1], "time"), "86400");

    // One second more is corrupt: reported as an error and the day restarts at 0.
    clock.OnApplicationPause(false);
    // The total was left at 86400 by the step before, so one more second gives 86401 and crosses
    // the limit. Besides the total, the stored date moves to the current moment.
    SetNow(Local(2026, 1, 14, 8, 6, 1));
    clock.OnApplicationPause(true);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].name, "play_game_time_error");
    ASSERT_EQ(events[2].params.size(), 1u);
    EXPECT_EQ(Param(events[2], "info"),
              "time: 86401, date: 20260114, time_mode: 1, now: " + std::to_string(Local(2026, 1, 14, 8, 6, 1)) +
                  ", game_resume_time: " + std::to_string(Local(2026, 1, 14, 8, 6)));
    EXPECT_EQ(prefs.OnlineTime(), 0);
    EXPECT_EQ(prefs.OnlineDate(), Local(2026, 1, 14, 8, 6, 1));
}

INSTANTIATE_TEST_SUITE_P(Zones, PlayTimeTest,
                         ::testing::Values(Zone{"Plus8", 480, nullptr, 480},
                                           Zone{"NewYorkRule", std::nullopt, "EST5EDT,M3.2.0,M11.1.0", -300}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Hours, minutes and seconds are split differently by each helper. 90061 s is one day plus 3661 s,
// so GetTimeStr shows 01:01:01 and FormatDayTime puts the day in front. FormatTwoTime has no hours
// and lets the minutes run on: 3700 = 61 * 60 + 40. FormatTime lets the hours pass 24.
TEST(TimeTextTest, DurationTexts) {
    EXPECT_EQ(TimeUtil::GetTimeStr(3725, false), "01:02:05");
    EXPECT_EQ(TimeUtil::GetTimeStr(125, false), "02:05");
    EXPECT_EQ(TimeUtil::GetTimeStr(125, true), "00:02:05");
    EXPECT_EQ(TimeUtil::GetTimeStr(90000 + 61, false), "01:01:01");  // whole days are not shown
    EXPECT_EQ(TimeUtils::FormatTwoTime(3700), "61:40");
    EXPECT_EQ(TimeUtils::FormatTwoTime(65), "01:05");
    EXPECT_EQ(TimeUtils::FormatTime(3725), "01:02:05");
    EXPECT_EQ(TimeUtils::FormatTime(100 * 3600), "100:00:00");
    EXPECT_EQ(TimeUtils().FormatDayTime(90061), "01:01:01:01");
    // Only the two largest units are shown: 3725 s is 1 h 2 min 5 s and loses its seconds, while
    // 125 s has no hours and keeps them.
    EXPECT_EQ(TimeUtils::FormatTwoWithUnit(3725), "1时2分");
    EXPECT_EQ(TimeUtils::FormatTwoWithUnit(125), "2分5秒");
    // About 1234.5 ms becomes 1235, so the fraction is not simply cut off.
    EXPECT_EQ(TimeUtil::PlinthTime2MS(1.2345f), 1235);
    EXPECT_EQ(TimeUtil::PlinthTime2MS(0.1f), 100);
}
