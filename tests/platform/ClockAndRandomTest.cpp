/*
 * Pins down time and chance so that their results can be checked exactly: a fixed clock is read
 * under several UTC offsets, and a seeded generator is drawn from repeatedly. Both are
 * process-wide state, so the clock test ends by restoring the time zone and the system clock.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/Random.h"
#include "engine/WallClock.h"

using namespace eng;

TEST(WallClock, FixedClockAdvancesAndGivesLocalDatesInTheTimeZone) {
    WallClock::SetFixed(1767225599000);  // 2025-12-31 23:59:59 UTC
    EXPECT_EQ(WallClock::UnixSeconds(), 1767225599);
    struct Case {
        int offset;
        int year, month, day, hour;
    } cases[] = {{0, 2025, 12, 31, 23}, {60, 2026, 1, 1, 0}, {-300, 2025, 12, 31, 18}, {480, 2026, 1, 1, 7}};
    // One second before midnight UTC, +60 minutes is already 00:59:59 on 1 January 2026, while
    // -300 is 18:59:59 on the same day.
    for (auto& c : cases) {
        WallClock::SetUtcOffsetMinutes(c.offset);
        LocalDateTime d = WallClock::Now();
        EXPECT_EQ(d.year, c.year) << c.offset;
        EXPECT_EQ(d.month, c.month) << c.offset;
        EXPECT_EQ(d.day, c.day) << c.offset;
        EXPECT_EQ(d.hour, c.hour) << c.offset;
        EXPECT_EQ(d.utcOffsetMinutes, c.offset);
    }
    WallClock::SetUtcOffsetMinutes(0);
    WallClock::Advance(1000);
    EXPECT_EQ(WallClock::Now().day, 1);
    EXPECT_EQ(WallClock::ToLocal(-1).year, 1969);  // before the epoch rounds down, not toward zero

    // Without an override, the process's TZ decides.
    WallClock::SetUtcOffsetMinutes(std::nullopt);
    const char* old = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("TZ", "Asia/Tokyo", 1);
    // Makes the C library reread TZ.
    tzset();
    EXPECT_EQ(WallClock::ToLocal(1767225599000).utcOffsetMinutes, 540);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    WallClock::UseSystem();
}

TEST(Random, SeededRangesKeepTheirEnds) {
    Random::InitState(42);
    int first = Random::Range(0, 1000);
    Random::InitState(42);
    EXPECT_EQ(Random::Range(0, 1000), first);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);  // the end is exclusive
        sawLow |= v == 3;
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        // Unlike the integer range, the float range may return its upper end.
        ASSERT_LE(f, 1.0f);
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-4f);
        ASSERT_LE(Random::insideUnitCircle().magnitude(), 1.0f + 1e-6f);
    }
    EXPECT_TRUE(sawLow);
    // An empty integer range gives its start.
    EXPECT_EQ(Random::Range(5, 5), 5);
}
