/*
 * Turns wall-clock readings into second and millisecond counts and back, and builds the count-down
 * texts. The conversions to and from DateTime measure from one anchor, the local calendar time at
 * Unix time 0. GetTimeStamp and GetTimeStamp_Double read Unix milliseconds directly and do not use
 * that anchor.
 */
#include "data/TimeUtils.h"

#include <cmath>
#include <cstdio>
#include <regex>

#include "engine/PlayerPrefs.h"

namespace RKGame {
namespace {

// Pads only 0 to 9: 7 gives "07", 123 stays "123", and a negative value is left unpadded.
std::string Pad(int64_t v) {
    std::string s = std::to_string(v);
    if (v >= 0 && v < 10) s.insert(s.begin(), '0');
    return s;
}

// With a local offset of +8 hours at Unix time 0 this is 1970-01-01 08:00. GetDateTime adds the
// anchor that ConvertDateTimeLong subtracts, so whole seconds survive the round trip.
int64_t LocalEpochCalendarMillis() { return TimeUtil::CalendarMillis(eng::WallClock::ToLocal(0)); }

}  // namespace

int64_t TimeUtils::GetTimeStamp(bool bflag) {
    const int64_t ms = eng::WallClock::UnixMillis();
    if (!bflag) return ms;
    // In the default rounding mode 1500 ms and 2500 ms both give 2.
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(ms) / 1000.0));
}

double TimeUtils::GetTimeStamp_Double() { return static_cast<double>(eng::WallClock::UnixMillis()) / 1000.0; }

int64_t TimeUtils::NowTimeStamp() { return ConvertDateTimeLong(eng::WallClock::Now()); }
int64_t TimeUtils::NowTimeStampMills() { return NowTimeStamp(); }

int64_t TimeUtils::ConvertDateTimeLong(const DateTime& dateTime) {
    return (TimeUtil::CalendarMillis(dateTime) - LocalEpochCalendarMillis()) / 1000;
}

DateTime TimeUtils::GetDateTime(int64_t seconds) {
    return TimeUtil::FromCalendarMillis(LocalEpochCalendarMillis() + seconds * 1000);
}

DateTime TimeUtils::GetDateTimeWithTS(int64_t milliseconds) {
    return TimeUtil::FromCalendarMillis(LocalEpochCalendarMillis() + milliseconds);
}

DateTime TimeUtils::GetToday() { return TimeUtil::StartOfDay(eng::WallClock::Now()); }

bool TimeUtils::IsToday(const DateTime& dateTime) { return dateTime.SameDate(eng::WallClock::Now()); }

bool TimeUtils::IsNewDay() {
    const std::string stored = eng::PlayerPrefs::GetString("Login_Time");
    static const std::regex kDate(R"(\s*(\d{1,4})[-/.](\d{1,2})[-/.](\d{1,2}).*)");
    std::smatch m;
    // The whole text must match, so the trailing ".*" is what lets a time follow the date. The
    // digit limits keep std::stoi in range.
    if (std::regex_match(stored, m, kDate)) {
        const int y = std::stoi(m[1]), mo = std::stoi(m[2]), d = std::stoi(m[3]);
        if (TimeUtil::IsValidDate(y, mo, d)) {
            DateTime last;
            last.year = y;
            last.month = mo;
            last.day = d;
            return TimeUtil::CalendarMillis(GetToday()) > TimeUtil::CalendarMillis(last);
        }
    }
    return true;
}

std::string TimeUtils::FormatTwoWithUnit(int64_t totalSeconds) {
    // 3725 gives "1时2分", dropping the 5 seconds; 125 gives "2分5秒".
    if (totalSeconds >= 3600)
        return std::to_string(totalSeconds / 3600) + "时" + std::to_string(totalSeconds % 3600 / 60) + "分";
    return std::to_string(totalSeconds / 60) + "分" + std::to_string(totalSeconds % 60) + "秒";
}

std::string TimeUtils::FormatTwoTime(int64_t totalSeconds) {
    return Pad(totalSeconds / 60) + ":" + Pad(totalSeconds % 60);
}

std::string TimeUtils::FormatTime(int64_t totalSeconds) {
    return Pad(totalSeconds / 3600) + ":" + Pad(totalSeconds % 3600 / 60) + ":" + Pad(totalSeconds % 60);
}

std::string TimeUtils::FormatDayTime(int64_t totalSeconds) const {
    // Each remainder strips the larger units first: 90061 gives "01:01:01:01".
    return Pad(totalSeconds / 86400) + ":" + Pad(totalSeconds % 86400 / 3600) + ":" + Pad(totalSeconds % 3600 / 60) +
           ":" + Pad(totalSeconds % 60);
}

}  // namespace RKGame
