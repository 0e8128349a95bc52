#pragma once
// The wall clock: Unix time and the local calendar date. Tests fix or move it.
#include <cstdint>
#include <optional>

namespace eng {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1;  ///< month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int dayOfWeek = 4;  ///< 0 = Sunday
    int dayOfYear = 1;  ///< 1-366
    int utcOffsetMinutes = 0;
    bool SameDate(const LocalDateTime& o) const { return year == o.year && month == o.month && day == o.day; }
};

class WallClock {
public:
    static int64_t UnixMillis();
    static int64_t UnixSeconds() { return FloorDiv(UnixMillis(), 1000); }
    /// The local date and time of a Unix time in milliseconds, in the process's time zone (TZ) or the
    /// fixed offset set by a test.
    static LocalDateTime ToLocal(int64_t unixMillis);
    static LocalDateTime Now() { return ToLocal(UnixMillis()); }

    /// Stops the clock at `unixMillis`; Advance moves it.
    static void SetFixed(int64_t unixMillis);
    static void Advance(int64_t millis);
    /// Back to the system clock and the process's time zone.
    static void UseSystem();
    /// Overrides the time zone with a fixed offset east of UTC; nullopt for the process's zone.
    static void SetUtcOffsetMinutes(std::optional<int> minutes);

private:
    static int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
};

}  // namespace eng
