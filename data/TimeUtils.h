#pragma once
// Time stamps counted from 1970-01-01, today's date and the count-down texts of the screens.
#include <cstdint>
#include <string>

#include "data/TimeUtil.h"

namespace RKGame {

class TimeUtils {
public:
    /// Since 1970-01-01 UTC: whole seconds (`bflag`) or milliseconds, ties to even.
    static int64_t GetTimeStamp(bool bflag);
    static double GetTimeStamp_Double();
    /// Local now minus 1970-01-01 00:00 UTC in local time, in whole seconds.
    static int64_t NowTimeStamp();
    /// The same value as NowTimeStamp (seconds, as the callers expect).
    static int64_t NowTimeStampMills();
    static int64_t ConvertDateTimeLong(const DateTime& dateTime);
    static DateTime GetDateTime(int64_t seconds);
    static DateTime GetDateTimeWithTS(int64_t milliseconds);
    static DateTime GetToday();
    static bool IsToday(const DateTime& dateTime);
    /// Today is later than the date in the preference "Login_Time" (earliest when absent or unreadable).
    static bool IsNewDay();

    static std::string FormatTwoWithUnit(int64_t totalSeconds);  ///< "{h}时{m}分" or "{m}分{s}秒"
    static std::string FormatTwoTime(int64_t totalSeconds);      ///< "mm:ss", minutes may pass 59
    static std::string FormatTime(int64_t totalSeconds);         ///< "hh:mm:ss", hours may pass 23
    std::string FormatDayTime(int64_t totalSeconds) const;       ///< "dd:hh:mm:ss"
};

}  // namespace RKGame
