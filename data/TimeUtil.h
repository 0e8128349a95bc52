#pragma once
// Unix time stamps, local calendar days and short duration texts. A date-time here is a local
// calendar date and time of the wall clock's time zone.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/WallClock.h"

namespace RKGame {

using DateTime = eng::LocalDateTime;

class TimeUtil {
public:
    static constexpr int DaySecond = 86400;
    static constexpr int HourSecond = 3600;
    static constexpr int MinuteSecond = 60;
    static constexpr int64_t Second2Ticks = 10'000'000;
    static constexpr int64_t MS2Ticks = 10'000;
    static constexpr double Second2MS = 1000.0;

    /// The last second of the year 9999: a stored time beyond it, or before 1970, is damaged (and would
    /// overflow once turned into milliseconds).
    static constexpr int64_t MaxStoredTimestampS = 253'402'300'799;
    static constexpr bool IsStoredTimestampS(int64_t t) { return t >= 0 && t <= MaxStoredTimestampS; }

    static int64_t GetNowTimestampS();   ///< Unix seconds, truncated
    static int64_t GetNowTimestampMS();  ///< Unix milliseconds
    static DateTime DateTimeFromTimestampS(int64_t timestamp);
    static DateTime DateTimeFromTimestampMS(int64_t timestamp);
    /// Unix seconds of a local date-time.
    static int64_t GetTicksS(const DateTime& dateTime);

    static bool IsSameDay(const DateTime& time1, const DateTime& time2);
    /// Two Unix-second values on the same local date.
    static bool IsSameDay(int64_t t1, int64_t t2);
    static bool IsSameDayWithNow(int64_t timeStampS);

    /// "yyyyMMdd".
    static std::string GetShortTimeString(const DateTime& dt);
    static std::string GetShortTimeString(int64_t t);
    /// "hh:mm:ss" when forced or hours (within the day) are above 0, else "mm:ss".
    static std::string GetTimeStr(int64_t seconds, bool forceHour = false);
    /// "yyyy/M/d" to that date at 00:00; false unless exactly three integers of a real date.
    static bool GetTimeFromString(std::string_view strTime, DateTime& result);
    /// Seconds to whole milliseconds, ties to even.
    static int PlinthTime2MS(float time);

    static float GamePlayTime() { return mGamePlayTime; }
    /// Adds one frame's unscaled time unless it is 3 s or more (a stall, not play).
    static void AddGamePlayTime(float unscaledDeltaTime);

    // ---- local calendar arithmetic shared by the time helpers ----
    /// The local date-time `d` with the clock set to 00:00:00.000.
    static DateTime StartOfDay(const DateTime& d);
    /// The date-time as plain milliseconds since 0001-01-01 00:00, with no time zone (calendar arithmetic).
    static int64_t CalendarMillis(const DateTime& d);
    /// The inverse of CalendarMillis; the offset and weekday fields are those of that local time.
    static DateTime FromCalendarMillis(int64_t calendarMillis);
    /// A valid date of the proleptic Gregorian calendar.
    static bool IsValidDate(int year, int month, int day);

private:
    static inline float mGamePlayTime = 0;
};

/// The engine's time scale seen by the game, with a pause flag of its own.
class TTime {
public:
    static bool PasueTime() { return pause; }
    static void SetPasueTime(bool value) { pause = value; }
    static float timeScale();
    static void set_timeScale(float scale);
    static float unscaledTime();
    static float realtimeSinceStartup();
    static void ResumeTimeScale();

private:
    static inline bool pause = false;
};

}  // namespace RKGame
