/*
 * Converts between Unix time and local calendar dates, and formats and parses them. Date
 * arithmetic goes through one number, the milliseconds since 0001-01-01 as the local clock shows
 * them: CalendarMillis makes it from the fields, and FromCalendarMillis rebuilds the fields from
 * it, with weekday, day of year and zone offset. Going back to Unix time needs the zone, which
 * LocalCalendarToUnixMillis asks of the engine's wall clock. A play-time sum and thin forwards to
 * the engine's game clock complete it.
 */
#include "data/TimeUtil.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/Player.h"

namespace RKGame {
namespace {

constexpr int64_t kDayMillis = 86'400'000;

// Plain division cuts towards zero, while this rounds down, so times before an epoch fall in the
// right second or day: -1 by 1000 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 0001-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // (153 * n + 2) / 5 is the number of days before month n counted from March: for April, n = 1,
    // it is 155 / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // For 0001-01-01 the shifted year is 0 and the month index 10, so doy is 1532 / 5 = 306 and
    // the function returns 0.
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;  // days since 0000-03-01 shifted to 0001-01-01
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    const int64_t z = days + 306;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The corrections take out leap days so that a cycle's last day does not round up. For doe
    // 146096 this is (146096 - 100 + 4 - 1) / 365 = 399, the last year of the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Subtracting this from calendar milliseconds gives Unix milliseconds as if the local clock ran on
// UTC.
const int64_t kEpochCalendarMillis = DaysFromCivil(1970, 1, 1) * kDayMillis;

// Unix milliseconds of a local calendar time: correct the guess by the zone's offset twice, which
// settles on the right side of a daylight-saving change.
int64_t LocalCalendarToUnixMillis(int64_t calendarMillis) {
    const int64_t asUtc = calendarMillis - kEpochCalendarMillis;
    int64_t t = asUtc - int64_t(eng::WallClock::ToLocal(asUtc).utcOffsetMinutes) * 60'000;
    // The offset is read again at the corrected instant: at UTC+2, local noon gives 10:00 UTC
    // first, and the offset valid at 10:00 UTC decides.
    t = asUtc - int64_t(eng::WallClock::ToLocal(t).utcOffsetMinutes) * 60'000;
    return t;
}

std::string Two(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

}  // namespace

int64_t TimeUtil::GetNowTimestampS() { return FloorDiv(eng::WallClock::UnixMillis(), 1000); }
int64_t TimeUtil::GetNowTimestampMS() { return eng::WallClock::UnixMillis(); }

DateTime TimeUtil::DateTimeFromTimestampS(int64_t timestamp) { return eng::WallClock::ToLocal(timestamp * 1000); }
DateTime TimeUtil::DateTimeFromTimestampMS(int64_t timestamp) { return eng::WallClock::ToLocal(timestamp); }

int64_t TimeUtil::GetTicksS(const DateTime& dateTime) {
    // The offset stored in dateTime is not used; it is looked up anew from the calendar fields.
    return FloorDiv(LocalCalendarToUnixMillis(CalendarMillis(dateTime)), 1000);
}

bool TimeUtil::IsSameDay(const DateTime& time1, const DateTime& time2) { return time1.SameDate(time2); }

bool TimeUtil::IsSameDay(int64_t t1, int64_t t2) {
    return DateTimeFromTimestampS(t1).SameDate(DateTimeFromTimestampS(t2));
}

bool TimeUtil::IsSameDayWithNow(int64_t timeStampS) {
    return DateTimeFromTimestampS(timeStampS).SameDate(eng::WallClock::Now());
}

std::string TimeUtil::GetShortTimeString(const DateTime& dt) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", dt.year, dt.month, dt.day);
    return buf;
}

std::string TimeUtil::GetShortTimeString(int64_t t) { return GetShortTimeString(DateTimeFromTimestampS(t)); }

std::string TimeUtil::GetTimeStr(int64_t seconds, bool forceHour) {
    // Hours wrap at 24, so whole days are dropped: 25 hours show as 01:00:00.
    const int64_t hours = (seconds / HourSecond) % 24;
    const int64_t minutes = (seconds / MinuteSecond) % 60;
    const int64_t secs = seconds % 60;
    if (forceHour || hours > 0) return Two(hours) + ":" + Two(minutes) + ":" + Two(secs);
    return Two(minutes) + ":" + Two(secs);
}

// Expects year/month/day, with blanks or a plus sign allowed before each number. result is written
// only on success.
bool TimeUtil::GetTimeFromString(std::string_view strTime, DateTime& result) {
    std::vector<int> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = strTime.find('/', start);
        std::string_view piece = strTime.substr(start, slash == std::string_view::npos ? slash : slash - start);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
        int v = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return false;
        parts.push_back(v);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // The check has to come before the conversion, which would carry 2023/2/30 over to 2 March.
    if (parts.size() != 3 || !IsValidDate(parts[0], parts[1], parts[2])) return false;
    DateTime d;
    d.year = parts[0];
    d.month = parts[1];
    d.day = parts[2];
    // The round trip fills in the weekday, day of year and zone offset, which the three
    // assignments do not set.
    result = FromCalendarMillis(CalendarMillis(d));
    return true;
}

int TimeUtil::PlinthTime2MS(float time) {
    // Rounds to the nearest millisecond, where a bare cast would cut the fraction off.
    return static_cast<int>(std::nearbyint(static_cast<double>(time) * Second2MS));
}

void TimeUtil::AddGamePlayTime(float unscaledDeltaTime) {
    // A step of 3 seconds or more is dropped whole, not shortened to 3.
    if (unscaledDeltaTime < 3.0f) mGamePlayTime += unscaledDeltaTime;
}

DateTime TimeUtil::StartOfDay(const DateTime& d) {
    DateTime m = d;
    m.hour = m.minute = m.second = m.millisecond = 0;
    // Rebuilding looks up the offset at midnight, which can differ from that of d on the day of a
    // clock change.
    return FromCalendarMillis(CalendarMillis(m));
}

int64_t TimeUtil::CalendarMillis(const DateTime& d) {
    return DaysFromCivil(d.year, d.month, d.day) * kDayMillis + int64_t(d.hour) * 3'600'000 +
           int64_t(d.minute) * 60'000 + int64_t(d.second) * 1000 + d.millisecond;
}

DateTime TimeUtil::FromCalendarMillis(int64_t calendarMillis) {
    // Rounding down keeps rest between 0 and 86,399,999 for negative input too.
    const int64_t days = FloorDiv(calendarMillis, kDayMillis);
    int64_t rest = calendarMillis - days * kDayMillis;
    DateTime d;
    CivilFromDays(days, d.year, d.month, d.day);
    d.hour = static_cast<int>(rest / 3'600'000);
    rest %= 3'600'000;
    d.minute = static_cast<int>(rest / 60'000);
    rest %= 60'000;
    d.second = static_cast<int>(rest / 1000);
    d.millisecond = static_cast<int>(rest % 1000);
    // Day 0 gives 1, so Sunday is 0; the second modulo lifts negative remainders.
    d.dayOfWeek = static_cast<int>(((days + 1) % 7 + 7) % 7);  // 0001-01-01 was a Monday
    d.dayOfYear = static_cast<int>(days - DaysFromCivil(d.year, 1, 1) + 1);
    d.utcOffsetMinutes = eng::WallClock::ToLocal(LocalCalendarToUnixMillis(calendarMillis)).utcOffsetMinutes;
    return d;
}

bool TimeUtil::IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year by the 400 rule and 1900 is not, so 1900/2/29 is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

float TTime::timeScale() { return eng::Time::timeScale(); }
void TTime::set_timeScale(float scale) { eng::Time::set_timeScale(scale); }
float TTime::unscaledTime() { return eng::Time::unscaledTime(); }
float TTime::realtimeSinceStartup() { return eng::Time::realtimeSinceStartup(); }
// Sets 1 whatever the scale was before; an earlier slow or fast scale is not restored.
void TTime::ResumeTimeScale() { eng::Time::set_timeScale(1.0f); }

}  // namespace RKGame
