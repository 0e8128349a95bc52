// The ads manager: its main-thread action queue, the network test before requests, the foreground
// message from the host, and its small tables.
#include "AdsFixture.h"

#include <atomic>
#include <stdexcept>
#include <thread>

#include "android/HostActivity.h"
#include "support/Headless.h"

using namespace RKGame;

namespace {

using AdsManager = test::AdsTest;

// Posting runs nothing by itself: the actions wait until a frame drains the queue on the main
// thread, where they run first in, first out, whichever thread posted them.
TEST_F(AdsManager, QueuedActionsRunOnTheMainThreadInPostingOrder) {
    std::vector<int> ran;
    // The counter is atomic because an action run on the wrong thread would raise it from there.
    // The vector needs no lock as long as the actions run on the main thread.
    std::atomic<int> offMain{0};
    const auto mainId = std::this_thread::get_id();
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i)
            AdManager::PostAction([&, i] {
                if (std::this_thread::get_id() != mainId) ++offMain;
                ran.push_back(i);
            });
    });
    // Joining here puts 0, 1 and 2 in the queue before 3 is posted, which makes the expected order
    // certain.
    poster.join();
    AdManager::PostAction(nullptr);  // skipped
    AdManager::PostAction([&] {
        ran.push_back(3);
        AdManager::PostAction([&] { ran.push_back(4); });  // joins the same drain
    });
    EXPECT_TRUE(ran.empty());
    RunFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(offMain, 0);
    EXPECT_EQ(AdManager::PendingActions(), 0u);
}

// A throw ends the drain for that frame. Action 1 has already run, the throwing action is reported
// once and not retried, and action 2 stays queued for the next frame.
TEST_F(AdsManager, AThrowingActionIsReportedAndTheRestRunNextFrame) {
    std::vector<int> ran;
    AdManager::PostAction([&] { ran.push_back(1); });
    AdManager::PostAction([] { throw std::runtime_error("listener broke"); });
    AdManager::PostAction([&] { ran.push_back(2); });
    RunFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    ASSERT_EQ(eng::CrashReporter::Reports().size(), 1u);
    EXPECT_EQ(eng::CrashReporter::Reports()[0].message, "listener broke");
    RunFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// The 0.5 s wait is still open after one frame of kDt and over after three, by which time the
// action has run exactly once.
TEST_F(AdsManager, DelayedPostWaitsForGameTime) {
    int ran = 0;
    AdManager::Instance()->PostDelay([&] { ++ran; }, 0.5f);
    RunFrames(1, kDt);
    EXPECT_EQ(ran, 0);
    RunFrames(2, kDt);
    EXPECT_EQ(ran, 1);
}

// With no network the failure callback runs inside the call itself, so both counts are checked
// before a frame passes. The success callback is checked after the queue has settled, in case it
// would come late.
TEST_F(AdsManager, OfflineRequestsFailAtOnceAndRecordTheNetworkPoint) {
    SetOnline(false);
    int failed = 0, toastEvents = 0, done = 0;
    AdManager* ads = AdManager::Instance();
    ads->NetworkInvalidToastEvent.Add([&] { ++toastEvents; });
    ads->StartRewardAd(884001, [&] { ++done; }, [&] { ++failed; }, true, "");
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(toastEvents, 1);
    ads->StartFullscreenAd(884010, {AdType::FullScreen}, [&] { ++done; }, [&] { ++failed; }, false, "get_items");
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(toastEvents, 1);  // full-screen failures raise no event
    RunUntilIdle();
    EXPECT_EQ(done, 0);
    // Both refused requests leave a point with network_if 0, in the order they were made.
    const auto points = Tracked("network_available");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]["network_if"], "0");
    EXPECT_EQ(points[0]["ad_position"], "");  // as passed, before the default
    EXPECT_EQ(points[1]["ad_position"], "get_items");
    // The empty test comes first because units[0] may be read only when there is a unit.
    EXPECT_TRUE(eng::java::KelboAds::Snapshot().units.empty() ||
                eng::java::KelboAds::Snapshot().units[0].requests == 0);  // nothing loaded
}

// Each case starts the SDK with its own A/B settings, sends one host message and reads the
// decision from the log. The cases stop at different steps: message shape, direction, time away,
// then the daily count.
TEST_F(AdsManager, ForegroundMessages) {
    struct Case {
        const char* name;
        const char* abtest;
        const char* message;
        int shownToday;         ///< interstitials already counted today
        const char* expectLog;  ///< the line that ends the decision
    };
    // The interval is an inclusive lower bound: with 30 set, 29 is refused and 30 passes. A
    // missing setting gives 0, so even a duration of 0 passes, while one that is not a number
    // gives 5, so 4 is refused. The duration 9000000000 does not fit in 32 bits and must reach the
    // log unchanged.
    const Case cases[] = {
        {"background", "{}", R"({"isForeground": false, "duration": 9})", 0, "DravoTuCache OnAppBackground with duration 9"},
        {"default interval", "{}", R"({"isForeground": true, "duration": 0})", 0, "DravoTuCache all pass through, show switch ad"},
        {"short stay", R"({"splash_time_interval": "30"})", R"({"isForeground": true, "duration": 29})", 0,
         "DravoTuCache not show switch ad for duration 29 < 30"},
        {"long stay", R"({"splash_time_interval": "30"})", R"({"isForeground": true, "duration": 30})", 0,
         "DravoTuCache all pass through, show switch ad"},
        {"interval not a number", R"({"splash_time_interval": "abc"})", R"({"isForeground": true, "duration": 4})", 0,
         "DravoTuCache not show switch ad for duration 4 < 5"},
        {"wide duration", "{}", R"({"isForeground": true, "duration": 9000000000})", 0,
         "DravoTuCache Is show switch ad for duration 9000000000 >= interval 0"},
        {"daily limit", "{}", R"({"isForeground": true, "duration": 100})", 40,
         "DravoTuCache Is inter ad run out, don't show switch ad"},
        {"not JSON", "{}", "foreground!", 0, "DravoTuCache OnAppForeground ignores a malformed message"},
        {"wrong shape", "{}", R"({"isForeground": "yes", "duration": 1})", 0,
         "DravoTuCache OnAppForeground ignores a malformed message"},
        {"array", "{}", "[true, 1]", 0, "DravoTuCache OnAppForeground ignores a malformed message"},
    };
    for (const Case& c : cases) {
        StartSdk(c.abtest);
        SetLevel(1);  // the foreground ad ignores the level gate
        // The count belongs to a day, so a case with a count also needs today's date beside it.
        // Month and day carry no leading zero, as in 2024-3-7.
        InterAdUtils::SetInterAdLastShowDate(c.shownToday ? [] {
            const auto now = eng::WallClock::Now();
            return std::to_string(now.year) + "-" + std::to_string(now.month) + "-" + std::to_string(now.day);
        }() : std::string());
        InterAdUtils::SetAdShowTimes(c.shownToday);
        // Clearing after the setup means a line left by the previous case cannot satisfy the
        // checks below.
        logs->Clear();
        eng::java::HostActivity::SendMessageToScene("AdManager", "OnAppForeground", std::string(c.message));
        RunFrames(1);
        EXPECT_TRUE(logs->Contains(c.expectLog)) << c.name;
        // The wide-duration case is added by name because its expected line is the interval
        // comparison, although it goes on to the ad as well.
        const bool shown = std::string(c.expectLog).find("all pass through") != std::string::npos ||
                           std::string(c.name) == "wide duration";
        // Nothing is loaded, so a foreground ad that passes finds no unit and only asks for refills.
        EXPECT_EQ(logs->Contains("DravoTuCache StartFeedsAd all cache missed"), shown) << c.name;
    }
    // Malformed messages end in a log line; no exception from parsing them reaches the crash
    // reporter.
    EXPECT_TRUE(eng::CrashReporter::Reports().empty());
}

// The handler is called directly on an instance that was never initiated. A duration of 100 would
// clear the default interval of 0, so it is the missing initialisation that stops the ad.
TEST_F(AdsManager, ForegroundBeforeInitIsIgnored) {
    AdManager::DestoryInstance();
    RunFrames(1);
    AdManager::CreateInstance();
    AdManager* fresh = AdManager::Instance();
    ASSERT_FALSE(fresh->IsInitiated());
    fresh->OnAppForeground(R"({"isForeground": true, "duration": 100})");
    EXPECT_TRUE(logs->Contains("DravoTuCache DravoHelp has not been initialized, can't show switch ad"));
}

// A level uses the last row that starts at or below it: 3 and 4 still use the row of level 1, and
// 99 uses that of level 5. A level before the first row gets the largest int, but an empty table
// gives 0.
TEST(AdTables, IntervalLookup) {
    AdIntervalConfig table{{{1, 30}, {5, 60}}};
    for (auto [level, expected] : {std::pair{0, 2147483647}, {1, 30}, {3, 30}, {4, 30}, {5, 60}, {99, 60}})
        EXPECT_EQ(table.GetIntervalTime(level), expected) << level;
    EXPECT_EQ(AdIntervalConfig{}.GetIntervalTime(3), 0);
}

TEST(AdTables, ForegroundMessageModel) {
    struct Case {
        const char* json;
        bool ok;
        bool isForeground;
        int64_t duration;
    };
    // A missing isForeground reads as false, and a negative duration is kept. The value 4294967296
    // is 2^32, one past 32 bits, and must survive; 1.5 is not whole and 2^64 - 1 exceeds int64_t,
    // so both reject the message.
    for (const Case& c : {Case{R"({"isForeground": true, "duration": 12})", true, true, 12},
                          Case{R"({"duration": -4})", true, false, -4},
                          Case{R"({"isForeground": true, "duration": 4294967296})", true, true, 4294967296},
                          Case{R"({"isForeground": true, "duration": 1.5})", false, false, 0},
                          Case{R"({"isForeground": true, "duration": 18446744073709551615})", false, false, 0},
                          Case{"", false, false, 0}, Case{"null", false, false, 0}}) {
        auto m = AppStateModel::Parse(c.json);
        ASSERT_EQ(m.has_value(), c.ok) << c.json;
        // For a rejected message the last two columns of the case are placeholders and are not
        // compared.
        if (!m) continue;
        EXPECT_EQ(m->isForeground, c.isForeground) << c.json;
        EXPECT_EQ(m->duration, c.duration) << c.json;
    }
}

}  // namespace

namespace {

// One unit is cached per case, all at the same eCPM, so what is loaded decides the kind played. A
// splash or native ad raises the interstitial count just as an interstitial does.
TEST_F(AdsManager, ForegroundAdPlaysTheBestLoadedKindAndCountsIt) {
    struct Case {
        const char* ads;
        int unit;
        const char* adtype;
    };
    for (const Case& c : {Case{R"({"units": {"884015": {"cached": true, "ecpm": 50.0, "showSeconds": 2.0}}})", 884015, "splash"},
                          Case{R"({"units": {"884004": {"cached": true, "ecpm": 50.0, "showSeconds": 2.0}}})", 884004, "interstitial"},
                          Case{R"({"units": {"884008": {"cached": true, "ecpm": 50.0, "showSeconds": 2.0}}})", 884008, "nativead"}}) {
        StartSdk("{}", c.ads);
        // Resetting the count and its date makes the 1 expected below come from this case alone.
        InterAdUtils::SetAdShowTimes(0);
        InterAdUtils::SetInterAdLastShowDate("");
        eng::java::HostActivity::SendMessageToScene("AdManager", "OnAppForeground",
                                                    std::string(R"({"isForeground": true, "duration": 10})"));
        RunUntilIdle();
        EXPECT_EQ(InterAdUtils::GetAdShowTimes(), 1) << c.unit;
        const auto points = Tracked("switch_foreground_ad");
        // This must stop the test when it fails: with fewer than two points the unsigned size() -
        // 2 below would wrap round and index far outside the list.
        ASSERT_GE(points.size(), 2u) << c.unit;
        EXPECT_EQ(points[points.size() - 2]["show_if"], "2") << c.unit;
        EXPECT_EQ(points[points.size() - 2]["tu"], std::to_string(c.unit)) << c.unit;
        EXPECT_EQ(points[points.size() - 2]["adtype"], c.adtype) << c.unit;
    }
}

}  // namespace
