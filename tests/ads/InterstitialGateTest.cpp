// The interstitial gate: start levels overall and per position, the daily limit by local calendar
// day, the cool-down on the game clock, and the A/B parameters that tune them.
#include "AdsFixture.h"

#include "engine/PlayerPrefs.h"

using namespace RKGame;

namespace {

constexpr int64_t kNoonUtc = 1767355200000;  // 2026-01-02 12:00 UTC

class InterstitialGate : public test::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        eng::WallClock::SetUtcOffsetMinutes(0);
        eng::WallClock::SetFixed(kNoonUtc);
    }
};

TEST_F(InterstitialGate, StartLevelsByPosition) {
    struct Case {
        const char* abtest;
        int level;
        const char* position;
        bool admitted;
    };
    const char* onlyReward = R"({"interstitial_ad_list": "{\"get_reward\": 5}"})";
    const char* mixed = R"({"interstitial_ad_list": "{\"get_items\": 0, \"discharge_items\": 1, \"next_level\": 4, \"unlock_item\": 3, \"get_reward\": 3}", "level_id_interstitial": "2"})";
    const Case cases[] = {
        {"{}", 2, "get_reward", false},  // defaults: 3 everywhere
        {"{}", 2, "unlock_item", false},
        {"{}", 3, "get_reward", true},
        {"{}", 3, "get_items", true},
        {"{}", 3, "discharge_items", true},
        {"{}", 3, "next_level", true},
        {"{}", 3, "unlock_item", true},
        {"{}", 2, "somewhere_else", false},  // other positions need 3
        {"{}", 3, "somewhere_else", true},
        {onlyReward, 4, "get_reward", false},
        {onlyReward, 5, "get_reward", true},
        {onlyReward, 50, "get_items", false},  // a missing key is 0: never
        {mixed, 9, "get_items", false},
        {mixed, 1, "discharge_items", false},  // below the overall level 2
        {mixed, 2, "discharge_items", true},
        {mixed, 3, "next_level", false},
        {R"({"level_id_interstitial": "7"})", 6, "get_reward", false},
        {R"({"level_id_interstitial": "7"})", 7, "get_reward", true},
        {R"({"level_id_interstitial": "x7"})", 3, "get_reward", true},  // not a number: 0
    };
    for (const Case& c : cases) {
        StartSdk(c.abtest);
        SetLevel(c.level);
        EXPECT_EQ(InterAdUtils::ShouldShowInterstitialAd(c.position), c.admitted)
            << c.abtest << " level " << c.level << " at " << c.position;
    }
}

TEST_F(InterstitialGate, MalformedPositionListFallsBackToThreeAndIsReported) {
    for (const char* list : {R"("{not json")", R"("[1, 2]")", R"("{\"get_reward\": \"high\"}")",
                             R"("{\"get_reward\": 4294967297}")"}) {  // would wrap to 1
        StartSdk(std::string(R"({"interstitial_ad_list": )").append(list).append("}"));
        eng::CrashReporter::Reset();
        const auto& levels = InterAdUtils::GetInterstitialAdBeginLevel();
        EXPECT_EQ(levels.get_reward, 3) << list;
        EXPECT_EQ(levels.unlock_item, 3) << list;
        ASSERT_EQ(eng::CrashReporter::Reports().size(), 1u) << list;
        EXPECT_EQ(eng::CrashReporter::Reports()[0].label, "parse interstitial_ad_list error");
    }
}

TEST_F(InterstitialGate, CoolDownMustBeExceeded) {
    // A fresh player's clock starts at 0; steps of 0.25 s keep it exact.
    StopPlayer();
    StartPlayer();
    RKGame::ProxyManager::Instance().RegisterProxy(std::make_shared<RKGame::UserProxy>());
    SetLevel(3);
    RunSeconds(10);
    ASSERT_EQ(eng::Time::time(), 10.0f);
    EXPECT_TRUE(InterAdUtils::CouldShowAd());  // the first of a launch is never in cool-down
    InterAdUtils::OnInterAdShown();
    struct Step {
        float advance;
        bool admitted;
    };
    for (const Step& s : {Step{0, false}, Step{59.75f, false}, Step{0.25f, false} /* exactly 60 s */, Step{0.25f, true}}) {
        RunSeconds(s.advance);
        EXPECT_EQ(InterAdUtils::CouldShowAd(), s.admitted) << "at " << eng::Time::time();
        EXPECT_EQ(InterAdUtils::ShouldShowInterstitialAd("get_reward"), s.admitted);
    }
}

TEST_F(InterstitialGate, DailyLimitCountsByLocalDay) {
    StartSdk(R"({"CDUnidentified_interstitial": "0"})");
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(InterAdUtils::CouldShowAd()) << i;
        InterAdUtils::OnInterAdShown();
        RunFrames(1, kDt);  // a cool-down of 0 only refuses the same instant
    }
    EXPECT_EQ(InterAdUtils::GetAdShowTimes(), 40);
    EXPECT_EQ(InterAdUtils::GetInterAdLastShowDate(), "2026-1-2");
    EXPECT_FALSE(InterAdUtils::CouldShowAd());  // the 41st of the day
    EXPECT_FALSE(InterAdUtils::ShouldShowInterstitialAd("get_items"));

    eng::WallClock::Advance(11LL * 3600 * 1000 + 59LL * 60 * 1000);  // 23:59 the same day
    EXPECT_FALSE(InterAdUtils::CouldShowAd());
    eng::WallClock::Advance(60 * 1000);  // next local day
    EXPECT_TRUE(InterAdUtils::CouldShowAd());
    EXPECT_EQ(InterAdUtils::GetAdShowTimes(), 0);
    EXPECT_EQ(InterAdUtils::GetInterAdLastShowDate(), "2026-1-2");  // set by the next shown one
    InterAdUtils::OnInterAdShown();
    EXPECT_EQ(InterAdUtils::GetAdShowTimes(), 1);
    EXPECT_EQ(InterAdUtils::GetInterAdLastShowDate(), "2026-1-3");
}

TEST_F(InterstitialGate, LocalDayFollowsTheTimeZone) {
    eng::WallClock::SetUtcOffsetMinutes(13 * 60);  // already 2026-01-03 01:00 there
    InterAdUtils::OnInterAdShown();
    EXPECT_EQ(InterAdUtils::GetInterAdLastShowDate(), "2026-1-3");
}

TEST_F(InterstitialGate, ZeroDailyLimitRefusesEverything) {
    StartSdk(R"({"limited_number_interstitial": "none"})");
    EXPECT_EQ(InterAdUtils::GetAdConfig().DailyLimit, 0);
    EXPECT_FALSE(InterAdUtils::CouldShowAd());
    EXPECT_EQ(InterAdUtils::GetAdConfig().ToString(), "Level: 2, DailyLimit: 0, Cd: 60");
}

}  // namespace
