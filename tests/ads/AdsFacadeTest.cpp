// The ads facade over the simulated SDK: the rewarded road from the request to the reward, its
// failures and toasts, and interstitials through the gate, one at a time.
#include "AdsFixture.h"

#include "ads/DravoHelper.h"
#include "data/GameText.h"

using namespace RKGame;

namespace {

constexpr const char* kGift = "tarnwick_tool_gift_R";

// Turns each facade callback into a short text in calls, so one comparison covers which callbacks
// ran, in what order and with which arguments.
class AdsFacade : public test::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // Fetched after AdsTest::SetUp, which has by then started the SDK and initialised
        // AdManager.
        facade = ZNAdManager::Instance();
        RunFrames(1);  // the facade binds its toasts when it starts
    }

    /// Asks for a rewarded ad and writes down every callback.
    void Rewarded(const std::string& placement = kGift) {
        facade->ShowRewardedAD(
            placement, [this](const std::string&) { calls.push_back("shown"); },
            [this](const std::string&) { calls.push_back("click"); },
            [this](const std::string& t) { calls.push_back("close(" + t + ")"); },
            [this](const std::string& a, const std::string& b) { calls.push_back("reward(" + a + "," + b + ")"); },
            [this](const std::string& t, int code) { calls.push_back("fail(" + t + "," + std::to_string(code) + ")"); });
    }
    // The result says whether the request was admitted, not whether an ad was shown: an admitted
    // request can still fail, even inside the call.
    bool Interstitial(const std::string& position = "get_reward") {
        return facade->showInterstitialAD(position, [this](const std::string& t) { calls.push_back("close(" + t + ")"); });
    }
    /// The "show_if" values of the ad points of a placement, in order.
    static std::vector<std::string> AdPoints(const std::string& placement) {
        std::vector<std::string> statuses;
        for (const auto& p : Tracked(placement)) statuses.push_back(p["show_if"]);
        return statuses;
    }

    ZNAdManager* facade = nullptr;
    std::vector<std::string> calls;
};

TEST_F(AdsFacade, RewardedAdPaysThenClosesWithEmptyTexts) {
    Rewarded();
    RunFrames(3);
    EXPECT_NE(UIComponentExtend::GetUIForm(ui(), UIFormType::LoadingUI), nullptr);  // while it loads
    RunUntilIdle();
    // The reward comes before the close. The shown callback is passed as well but adds no entry on
    // this road.
    EXPECT_EQ(calls, (std::vector<std::string>{"reward(,)", "close()"}));
    EXPECT_EQ(UIComponentExtend::GetUIForm(ui(), UIFormType::LoadingUI), nullptr);
    // "2" is tracked for the request and "1" for the show; a request that fails ends with "0" in
    // place of the "1".
    EXPECT_EQ(AdPoints(kGift), (std::vector<std::string>{"2", "1"}));
    const auto point = Tracked(kGift).at(0);
    EXPECT_EQ(point["tu"], "884001");
    EXPECT_EQ(point["adtype"], "rewardedvideo");
    EXPECT_EQ(point["level"], "0");
    const auto waited = Tracked("reward_waiting_time");
    ASSERT_EQ(waited.size(), 1u);
    EXPECT_EQ(waited[0]["ad_position"], kGift);
    EXPECT_EQ(ToastOpens(), 0);
}

TEST_F(AdsFacade, RewardedAdServedByAnotherLoadedKind) {
    // The rewarded unit 884001 cannot load, while 884004 already has material, so the request is
    // served from there.
    StartSdk("{}", R"({"units": {"884001": {"successRate": 0.0}, "884004": {"cached": true, "ecpm": 40.0}}})");
    Rewarded();
    RunUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"reward(,)", "close()"}));
    const auto points = Tracked(kGift);
    ASSERT_EQ(points.size(), 2u);
    // The point tracked for the request already names the unit that serves the ad, not the
    // rewarded unit that failed.
    EXPECT_EQ(points[0]["tu"], "884004");
    EXPECT_EQ(points[0]["adtype"], "interstitial");
}

TEST_F(AdsFacade, RewardedFailures) {
    struct Case {
        const char* name;
        const char* ads;
        bool online;
        std::string_view toast;  // dictionary key
        std::vector<std::string> points;
    };
    // The first two cases reach the SDK and track a request and a failure. Offline ends earlier,
    // with its own toast, no tracked point and no load request.
    const Case cases[] = {
        {"nothing loaded", R"({"defaults": {"successRate": 0.0}})", true, ZNAdManager::kAdFailedToast, {"2", "0"}},
        {"show fails", R"({"defaults": {"showFailRate": 1.0}})", true, ZNAdManager::kAdFailedToast, {"2", "0"}},
        {"offline", "{}", false, ZNAdManager::kNetworkInvalidToast, {}},
    };
    for (const Case& c : cases) {
        StartSdk("{}", c.ads);
        SetOnline(c.online);
        calls.clear();
        // Closes the toast of the previous case and gives it a frame, so Toast() cannot pass on a
        // text left over from before.
        UIComponentExtend::CloseUIForm(ui(), UIFormType::GlobalToast);
        RunFrames(1);
        Rewarded();
        RunUntilIdle();
        // Exactly one failure is reported in each case, with an empty text and code 0.
        EXPECT_EQ(calls, (std::vector<std::string>{"fail(,0)"})) << c.name;
        EXPECT_EQ(Toast(), GameText::Get(c.toast)) << c.name;
        EXPECT_EQ(AdPoints(kGift), c.points) << c.name;
        EXPECT_EQ(SdkRequests(884001), c.online ? 1 : 0) << c.name;
    }
}

TEST_F(AdsFacade, RequestsBeforeConsentFailOnce) {
    // Replaces the manager that SetUp initialised with a new one on which Init is not called; the
    // frame between lets the old one go first.
    AdManager::DestoryInstance();
    RunFrames(1);
    AdManager::CreateInstance();
    ASSERT_FALSE(AdManager::Instance()->IsInitiated());
    facade = ZNAdManager::Instance();
    Rewarded();
    // Admitted although it will fail: the gate answers before the missing initialisation ends the
    // request.
    EXPECT_TRUE(Interstitial());
    RunUntilIdle();
    // The one entry comes from the rewarded request. The interstitial fails without calling its
    // close callback, and only its cleared loading mark shows that it ended.
    EXPECT_EQ(calls, (std::vector<std::string>{"fail(,0)"}));
    EXPECT_FALSE(facade->IsInterstitialAdLoading());
    EXPECT_EQ(SdkRequests(884001) + SdkRequests(884010), 0);
}

TEST_F(AdsFacade, InterstitialOneAtATimeAndCounted) {
    EXPECT_TRUE(Interstitial());
    EXPECT_TRUE(facade->IsInterstitialAdLoading());
    EXPECT_FALSE(Interstitial("get_items"));  // under way: refused without its close callback
    RunUntilIdle();
    // One close for two requests: the refused one stayed silent.
    EXPECT_EQ(calls, (std::vector<std::string>{"close()"}));
    EXPECT_FALSE(facade->IsInterstitialAdLoading());
    EXPECT_EQ(InterAdUtils::GetAdShowTimes(), 1);
    EXPECT_EQ(Tracked("get_reward").size(), 2u);  // requested, shown

    calls.clear();
    EXPECT_FALSE(Interstitial());  // within the cool-down: refused, close callback at once
    EXPECT_EQ(calls, (std::vector<std::string>{"close()"}));
    // 61 seconds are 244 frames of 0.25 s, enough to pass the cool-down.
    RunSeconds(61);
    EXPECT_TRUE(Interstitial());
}

TEST_F(AdsFacade, InterstitialRefusedBelowItsLevel) {
    // SetUp gives the player level 3, at which the other tests are admitted; one level less is
    // enough for a refusal.
    SetLevel(2);
    EXPECT_FALSE(Interstitial());
    // A refusal by the gate calls the close callback at once, so a caller waiting for it can go
    // on.
    EXPECT_EQ(calls, (std::vector<std::string>{"close()"}));
    EXPECT_FALSE(facade->IsInterstitialAdLoading());
    EXPECT_EQ(SdkRequests(884010), 0);
}

TEST_F(AdsFacade, FailedInterstitialClearsTheMarkAndCountsNothing) {
    StartSdk("{}", R"({"defaults": {"successRate": 0.0}})");
    EXPECT_TRUE(Interstitial());
    RunUntilIdle();
    // Unlike a refusal by the gate, an admitted request that fails never calls close. Callers
    // cannot rely on the callback whenever true was returned.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(facade->IsInterstitialAdLoading());
    // Only shown interstitials count, so a failed load leaves the show count at 0.
    EXPECT_EQ(InterAdUtils::GetAdShowTimes(), 0);
    EXPECT_EQ(ToastOpens(), 0);  // interstitials raise no toast

    SetOnline(false);
    EXPECT_TRUE(Interstitial());  // admitted, and already failed inside the call
    EXPECT_FALSE(facade->IsInterstitialAdLoading());
    EXPECT_TRUE(calls.empty());
}

TEST_F(AdsFacade, ShowFailureReportedDuringTheShowEndsTheRequestOnce) {
    StartSdk("{}", R"({"defaults": {"showFailRate": 1.0}})");
    EXPECT_TRUE(Interstitial());
    RunUntilIdle();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(facade->IsInterstitialAdLoading());
    EXPECT_EQ(InterAdUtils::GetAdShowTimes(), 0);
    // One "0" only: the failure that arrives while the show call is still running must not be
    // tracked again when that call returns.
    EXPECT_EQ(AdPoints("get_reward"), (std::vector<std::string>{"2", "0"}));
}

TEST_F(AdsFacade, BannerCallsAndReadinessAnswers) {
    SetOnline(false);
    facade->showBannerAD("");
    facade->hideBannerAD();
    // Both answer true while offline and without asking the SDK, as the empty call list below
    // confirms. The answer therefore does not tell that an ad is loaded.
    EXPECT_TRUE(facade->hasCachedAds(ADType::Reward));
    EXPECT_TRUE(facade->IsRewardedAdReady());
    RunUntilIdle();
    EXPECT_TRUE(eng::java::KelboAds::Snapshot().calls.empty());
}

}  // namespace

namespace {

TEST(AdRequestEndTest, OnlyTheFirstEndCounts) {
    struct Case {
        const char* notices;  ///< d = done (closed), f = failed
        const char* heard;
    };
    for (const Case& c : {Case{"d", "d"}, Case{"f", "f"}, Case{"fd", "f"}, Case{"df", "d"}, Case{"ffdd", "f"}}) {
        std::string heard;
        RKGame::AdRequestEnd end([&] { heard += 'd'; }, [&] { heard += 'f'; });
        // Each letter sends one notice: "ffdd" fails twice and then finishes twice, yet only the
        // first 'f' is heard.
        for (const char* n = c.notices; *n; ++n) *n == 'd' ? end.Done() : end.Fail();
        EXPECT_EQ(heard, c.heard) << c.notices;
        EXPECT_TRUE(end.Ended());
    }
    RKGame::AdRequestEnd quiet(nullptr, nullptr);  // requests without callbacks end as well
    quiet.Fail();
    EXPECT_TRUE(quiet.Ended());
}

}  // namespace
