/*
 * Supplies Unix time and calendar fields, from the system or from values a test has set. The two
 * overrides, a fixed time and a fixed UTC offset, are independent of each other and share one
 * mutex.
 */
#include "engine/WallClock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

namespace eng {
namespace {
std::mutex g_mutex;
std::optional<int64_t> g_fixed;
std::optional<int> g_offset;
}  // namespace

int64_t WallClock::UnixMillis() {
    {
        std::lock_guard lock(g_mutex);
        if (g_fixed) return *g_fixed;
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LocalDateTime WallClock::ToLocal(int64_t unixMillis) {
    std::optional<int> offset;
    {
        std::lock_guard lock(g_mutex);
        offset = g_offset;
    }
    // Flooring keeps the milliseconds in 0-999 before 1970 too: -1 ms becomes second -1 plus 999
    // ms.
    int64_t secs = FloorDiv(unixMillis, 1000);
    std::tm tm{};
    LocalDateTime d;
    if (offset) {
        // Shifting the time and reading it as UTC yields local fields without touching the
        // process's time zone.
        std::time_t shifted = static_cast<std::time_t>(secs + int64_t(*offset) * 60);
        gmtime_r(&shifted, &tm);
        d.utcOffsetMinutes = *offset;
    } else {
        std::time_t t = static_cast<std::time_t>(secs);
        localtime_r(&t, &tm);
        d.utcOffsetMinutes = static_cast<int>(tm.tm_gmtoff / 60);
    }
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.millisecond = static_cast<int>(unixMillis - secs * 1000);
    d.dayOfWeek = tm.tm_wday;
    d.dayOfYear = tm.tm_yday + 1;
    return d;
}

void WallClock::SetFixed(int64_t unixMillis) {
    std::lock_guard lock(g_mutex);
    g_fixed = unixMillis;
}

void WallClock::Advance(int64_t millis) {
    // UnixMillis takes the same non-recursive mutex, so it must be called before locking. On a
    // running clock, Advance also stops it at the new time.
    int64_t now = UnixMillis();
    std::lock_guard lock(g_mutex);
    g_fixed = now + millis;
}

void WallClock::UseSystem() {
    std::lock_guard lock(g_mutex);
    g_fixed.reset();
    g_offset.reset();
}

void WallClock::SetUtcOffsetMinutes(std::optional<int> minutes) {
    std::lock_guard lock(g_mutex);
    g_offset = minutes;
}

}  // namespace eng
