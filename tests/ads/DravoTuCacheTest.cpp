// The ad-unit cache: its first loading pass, its refresh on the wall clock, its remote
// configuration, the highest-eCPM pick and the refills after a show.
#include "SdkAdsSupport.h"

#include <algorithm>

#include "ads/DravoTuCache.h"

using namespace RKGame;

namespace {

using Kind = DravoTuCache::CacheTuType;
constexpr int64_t kT0 = 1'767'225'600'000;  // a fixed wall clock, in Unix milliseconds

// The wall clock is pinned before each test, so the age of a request changes only when a test
// moves the clock. Stepping frames passes game time alone, which lets the tests tell the spacing
// of requests from their refresh by age.
class TuCache : public test::SdkAdsTest {
protected:
    void SetUp() override {
        SdkAdsTest::SetUp();
        eng::WallClock::SetFixed(kT0);
    }
    // Waits for the simulated SDK to go idle after Init, so callers can check the first request at
    // once. A test with its own configuration calls StartSdk before this, since the cache is
    // expected to have taken the configuration in by the time this returns.
    DravoTuCache& Start() {
        DravoTuCache& cache = DravoTuCache::Instance();
        cache.Init(eng::MainThreadDispatcher::Current());
        eng::java::KelboAds::WaitIdle();
        return cache;
    }
    static int Count(const std::vector<int>& units, int unit) {
        return int(std::count(units.begin(), units.end(), unit));
    }
};

TEST_F(TuCache, FirstPassRequestsTheDefaultGroupsSpacedOut) {
    Start();
    EXPECT_EQ(Requested(), std::vector<int>{884002});
    // The steps add up: one request at 0.7 s, two by 0.9 s, three by 1.7 s and four by 2.5 s. Then
    // comes a pause: still four at 62.5 s, a fifth by 63.5 s and all nine by 66.8 s. Changing one
    // step shifts every later checkpoint.
    const std::pair<float, size_t> checkpoints[] = {{0.7f, 1},  {0.2f, 2}, {0.8f, 3}, {0.8f, 4},
                                                    {60.0f, 4}, {1.0f, 5}, {3.3f, 9}};
    for (auto [seconds, expected] : checkpoints) {
        Step(seconds);
        EXPECT_EQ(Requested().size(), expected);
    }
    // The order counts as well as the number: the first four units go out before the long pause,
    // the other five after it.
    EXPECT_EQ(Requested(), (std::vector<int>{884002, 884004, 884008, 884006, 884003, 884005, 884009, 884007, 884015}));
    auto sizes = eng::java::KelboAds::Snapshot().templateSizes;
    EXPECT_EQ(sizes[884008], (std::pair<float, float>{900, 0}));
    // The last requests may still be loading at 66.8 s, so the loads must finish before the
    // loading set can be expected empty.
    Settle();
    EXPECT_TRUE(DravoTuCache::Instance().LoadingTu().empty());
    EXPECT_TRUE(logs->Contains("DravoTuCache CacheTu end: 884015 _ splash load suc"));
}

TEST_F(TuCache, UnitsAreRefreshedOnceTheirLastRequestIs1500SecondsOld) {
    Start();
    Step(370, kDt);  // the first pass and the first sweeps, with the wall clock standing
    ASSERT_EQ(Requested().size(), 9u);
    EXPECT_TRUE(
        logs->Contains("DravoTuCache:cachetuManager startListener, mrewardCount:2,mfullscreenCount:2,mBannerCount:0,"
                       "mNativeWideCount:2,mNativeHighCount:0"));

    // All nine requests were made with the clock at kT0, so their age is now 1499 s, one second
    // under the limit. The six seconds of frames that follow give the cache time to sweep, which
    // shows that it looked and left the units alone.
    eng::WallClock::Advance(1499'000);
    Step(6, kDt);
    EXPECT_EQ(Requested().size(), 9u);
    // The age is now exactly 1500 s, which already counts as expired. Nine further requests make
    // 18, and the loop checks that they are one for each unit rather than several for the same
    // one.
    eng::WallClock::Advance(1'000);
    Step(6, kDt);
    auto requested = Requested();
    ASSERT_EQ(requested.size(), 18u);
    for (int unit : {884002, 884003, 884004, 884005, 884006, 884007, 884008, 884009, 884015})
        EXPECT_EQ(Count(requested, unit), 2);
    EXPECT_TRUE(logs->Contains("DravoTuCache RewardAd 884002 refresh for time limit"));
    EXPECT_TRUE(logs->Contains("DravoTuCache TableScreenTu 884004 refresh for time limit"));

    // The last requests were made at kT0 + 1500 s, so their age comes out as -900 s. A negative
    // age has to count as expired, or the units would go without a refresh until the clock caught
    // up; a third round makes 27.
    eng::WallClock::SetFixed(kT0 + 600'000);  // the clock went back before the last requests
    Step(6, kDt);
    EXPECT_EQ(Requested().size(), 27u);
}

TEST_F(TuCache, RemoteConfigurationReplacesTheDefaultsOrFallsBack) {
    struct Case {
        const char* name;
        const char* abtest;
        std::set<int> reward, interstitial;
        size_t groups;
        bool reported;
    };
    // A list left out of a valid configuration is empty, as the interstitial set is in the first
    // case. A configuration that cannot be parsed is dropped whole: a bad rewarded list brings
    // back the default interstitial units and both default groups too, and is reported.
    const Case cases[] = {
        {"only rewarded units",
         R"({"cache_tu_configure": {"rewarded_tu": [1, 2], "post_queue": [[1], [2]]}})",
         {1, 2},
         {},
         2,
         false},
        {"not JSON", R"({"cache_tu_configure": "{oops"})", {884002, 884003}, {884004, 884005}, 2, true},
        {"a list of the wrong type",
         R"({"cache_tu_configure": {"rewarded_tu": "1"}})",
         {884002, 884003},
         {884004, 884005},
         2,
         true},
        {"no queue", R"({"cache_tu_configure": {"interstitial_tu": [7]}})", {}, {7}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cache is one shared instance, so the state of the previous case has to go before the
        // next configuration is loaded. The order is reset, start the SDK, then start the cache.
        ResetAdsState();
        StartSdk(c.abtest);
        DravoTuCache& cache = Start();
        EXPECT_EQ(cache.GetCachedTuList(Kind::reward), c.reward);
        EXPECT_EQ(cache.GetCachedTuList(Kind::interstitial), c.interstitial);
        EXPECT_EQ(cache.CacheQueue().size(), c.groups);
        // The emptiness check comes first because back() on an empty list is undefined. A case
        // that expects no report also passes when the last report carries another label.
        EXPECT_EQ(!eng::CrashReporter::Reports().empty() &&
                      eng::CrashReporter::Reports().back().label == "LoadCacheTuConfigFromFd parse model error",
                  c.reported);
    }
}

TEST_F(TuCache, ARemoteQueueIsRequestedAndItsUnitsRegistered) {
    StartSdk(R"({"cache_tu_configure": {"rewarded_tu": [1, 2], "post_queue": [[1], [2]]}})");
    DravoTuCache& cache = Start();
    // One source is created for each of the two rewarded units, although only unit 1 has been
    // requested so far.
    EXPECT_EQ(Noted("createIncentiveSource").size(), 2u);
    EXPECT_TRUE(cache.GetCachedTuList(Kind::fullscreen).empty());
    // The remote configuration left both kinds without units, so there is nothing to compare and
    // the asked unit comes back unchanged.
    EXPECT_EQ(cache.FindHighestEcpmTu(884010, {Kind::fullscreen, Kind::interstitial}), 884010);
    EXPECT_TRUE(logs->Contains("DravoTuCache TUCache not found cached TU!!!!"));
    EXPECT_EQ(Requested(), std::vector<int>{1});
    // The second group waits for more than a minute: it is still held back at 60.5 s and has gone
    // out by 61 s.
    Step(60.5f);
    EXPECT_EQ(Requested(), std::vector<int>{1});
    Step(0.5f);
    EXPECT_EQ(Requested(), (std::vector<int>{1, 2}));
}

TEST_F(TuCache, WithoutAQueueTheCacheStaysOff) {
    StartSdk(R"({"cache_tu_configure": {"rewarded_tu": [1]}})");
    DravoTuCache& cache = Start();
    cache.TryCacheTu(1, Kind::reward);
    EXPECT_TRUE(logs->Contains("DravoTuCache don't cache 1 with reward for cache queue is empty"));
    // Game time runs long enough for the cache to report that it has nothing to load. Unit 1 is
    // configured as a rewarded unit, yet with no queue neither the direct call nor the passing
    // time requests it.
    Step(361, kDt);
    EXPECT_TRUE(Requested().empty());
    EXPECT_TRUE(logs->Contains("DravoTuCache don't have any tu to cache"));
}

TEST_F(TuCache, PicksTheLoadedUnitWithTheHighestEcpm) {
    struct Case {
        const char* name;
        const char* ads;
        std::vector<Kind> kinds;
        int expected;
    };
    // The asked unit, 884010, takes part in the comparison and is also the answer when nothing
    // else qualifies. In the first case 30 beats 20; in the second its own 99 wins. In the fourth,
    // 884005 is loaded but is an interstitial, so a search among rewarded units does not see it.
    const Case cases[] = {
        {"highest loaded",
         R"({"units": {"884004": {"ecpm": 30, "cached": true}, "884006": {"ecpm": 20, "cached": true}}})",
         {Kind::fullscreen, Kind::interstitial},
         884004},
        {"the asked unit ranks highest",
         R"({"units": {"884010": {"ecpm": 99, "cached": true}, "884005": {"ecpm": 20, "cached": true}}})",
         {Kind::fullscreen, Kind::interstitial},
         884010},
        {"nothing loaded", "{}", {Kind::fullscreen, Kind::interstitial}, 884010},
        {"loaded only in other kinds", R"({"units": {"884005": {"cached": true}}})", {Kind::reward}, 884010},
        {"native pop-ups draw on the short set",
         R"({"units": {"884009": {"cached": true}}})",
         {Kind::native_popup},
         884009},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartSdk("{}", c.ads);
        EXPECT_EQ(DravoTuCache::Instance().FindHighestEcpmTu(884010, c.kinds), c.expected);
    }
    // This line comes from the last case: the two short native units stand in for the pop-up kind,
    // and the asked unit joins them.
    EXPECT_TRUE(logs->Contains("参与比价的TU：884008,884009,884010;参与比价的类型：native_popup"));
}

TEST_F(TuCache, KindsOfUnits) {
    DravoTuCache& cache = DravoTuCache::Instance();
    const std::pair<int, Kind> kinds[] = {{884002, Kind::reward},
                                          {884007, Kind::fullscreen},
                                          {884004, Kind::interstitial},
                                          {884009, Kind::native_short},
                                          {884015, Kind::splash}};
    for (auto [unit, kind] : kinds) EXPECT_EQ(cache.FindTuType(unit), kind);
    // A unit that belongs to no set has no kind, which is an exception here and not a default
    // value.
    EXPECT_THROW(cache.FindTuType(884010), DravoTuCache::TuTypeError);
    EXPECT_THROW(cache.GetCachedTuList(static_cast<Kind>(7)), std::out_of_range);
}

TEST_F(TuCache, RefillAfterAShowAsksForTheWholeKindOnce) {
    StartSdk(R"({"cache_tu_configure": {"interstitial_tu": [884004, 884005], "post_queue": [[884004]]}})");
    DravoTuCache& cache = Start();
    Settle();
    ASSERT_EQ(Requested(), std::vector<int>{884004});

    cache.TryCacheTu(777, Kind::interstitial);  // a unit of no set: only its kind is refilled
    EXPECT_TRUE(logs->Contains("DravoTuCache try cache TU 777 failed for not in Cache Config List"));
    Step(2);
    // The first 884004 is from the first pass. The refill then asks for both configured
    // interstitials, including 884005, which is in no queue group.
    EXPECT_EQ(Requested(), (std::vector<int>{884004, 884004, 884005}));
    // The units must have finished loading, or the next call would be ignored as a repeat.
    Settle();

    cache.TryCacheTu(884005, Kind::interstitial);
    const int64_t stamped = cache.TuTimes(Kind::interstitial).at(884005);
    eng::WallClock::Advance(100'000);
    cache.TryCacheTu(884005, Kind::interstitial);  // still loading
    EXPECT_TRUE(logs->Contains("DravoTuCache CacheTu 884005 _ interstitial is loading so do nothing."));
    // The ignored call came 100 s later but left the time stamp alone. Moving it would make the
    // unit look younger than its real request and put off its refresh.
    EXPECT_EQ(cache.TuTimes(Kind::interstitial).at(884005), stamped);
    Step(2);
    Settle();
    EXPECT_TRUE(cache.LoadingTu().empty());

    const size_t before = Requested().size();
    cache.TryCacheTu(999, Kind::native_popup);  // the tall native set is empty: nothing to refill
    Step(2);
    EXPECT_EQ(Requested().size(), before);
}

}  // namespace
