// The window's shake while a vibration pulse runs.
#include <gtest/gtest.h>

#include "host/HostOverlay.h"

using namespace std::chrono_literals;

TEST(VibrationShake, ShortSwingsThatStopWithThePulseOrAfterAQuarterSecond) {
    const auto start = std::chrono::steady_clock::now();
    auto pulse = [&](int64_t ms, int amplitude) { return eng::java::VibrationRecord{ms, amplitude, start}; };
    struct Case {
        std::optional<eng::java::VibrationRecord> pulse;
        std::chrono::milliseconds at;
        host::Shake expected;
    };
    const Case cases[] = {
        {std::nullopt, 0ms, {}},          {pulse(500, 10), 0ms, {3, -1}},
        {pulse(500, 10), 30ms, {-3, 1}},  {pulse(500, 10), 249ms, {-3, 1}},
        {pulse(500, 10), 250ms, {}},  // a long pulse shakes a quarter second only
        {pulse(50, 10), 49ms, {-3, 1}},   {pulse(50, 10), 50ms, {}},
        {pulse(100, 255), 10ms, {9, -4}},  // wider for a strong pulse, within bounds
        {pulse(0, 50), 0ms, {}},          {pulse(100, 50), -5ms, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(host::VibrationShake(c.pulse, start + c.at), c.expected) << c.at.count();
}
