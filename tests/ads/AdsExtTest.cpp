// The mediation layer: material sources, the eCPM peek, splash loads and the host's cut-screen ad.
#include "SdkAdsSupport.h"

#include "ads/AdsExt.h"
#include "android/HostActivity.h"
#include "android/JavaClassRegistry.h"

using namespace RKGame;

namespace {

using A = eng::java::KelboAdClasses;
using AdsExtTest = test::SdkAdsTest;

/// The mediation manager's class replaced for one test.
class ReplacedMediation {
public:
    // Register hands back the class that was in place before. The destructor restores it, so later
    // tests get the earlier class even when an ASSERT leaves the test early.
    explicit ReplacedMediation(eng::java::ClassBuilder& builder) : previous_(builder.Register()) {}
    ~ReplacedMediation() { eng::java::JavaClassRegistry::Restore(A::kMediationManager, previous_); }

private:
    std::shared_ptr<const eng::java::JavaClass> previous_;
};

// Gives an empty string when the unit is not in the snapshot, which matches none of the expected
// sources.
std::string SourceOf(int unit) {
    for (auto& u : eng::java::KelboAds::Snapshot().units)
        if (u.unit == unit) return u.source;
    return {};
}

TEST_F(AdsExtTest, SourcesRegisterEveryUnitInOrder) {
    struct Case {
        // A pointer to member lets a single loop drive all five creators, which share this
        // signature.
        void (AdsExt::*op)(const std::vector<int>&);
        const char* javaMethod;
        const char* source;
        size_t argCount;
    };
    const Case cases[] = {
        {&AdsExt::CreateIncentiveSource, "createIncentiveSource", "incentive", 1},
        {&AdsExt::CreatePopupSource, "createPopupSource", "popup", 1},
        {&AdsExt::CreateSplashSource, "createSplashSource", "splash", 1},
        {&AdsExt::CreateStripSource, "createStripSource", "strip", 1},
        {&AdsExt::CreateEmbeddedSource, "createEmbeddedSource", "embedded", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.javaMethod);
        // A fresh start keeps the calls and the unit sources of the previous case out of this one;
        // the same two units are used each time.
        StartSdk();
        (AdsExt::Instance().*c.op)({884008, 884009});
        auto calls = Noted(c.javaMethod);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].args[0], eng::JavaValue(884008));
        EXPECT_EQ(calls[1].args[0], eng::JavaValue(884009));
        ASSERT_EQ(calls[0].args.size(), c.argCount);
        // Only the embedded source passes a second argument, and it is 1.
        if (c.argCount == 2) {
            EXPECT_EQ(calls[0].args[1], eng::JavaValue(1));
        }
        // Checks the second unit, so a creator that handled only the first entry of the list would
        // be caught.
        EXPECT_EQ(SourceOf(884009), c.source);
    }
}

TEST_F(AdsExtTest, MediationFailuresAreLoggedAndEndTheCall) {
    int registered = 0;
    eng::java::ClassBuilder failing(A::kMediationManager);
    failing
        .Method("createPopupSource",
                [&](eng::java::JObject&, int32_t unit) {
                    // Throws before the counter moves, so registered counts only the units that
                    // went through.
                    if (unit == 2) throw eng::java::JavaThrowable("java.lang.IllegalStateException", "no source");
                    ++registered;
                })
        .Method("peekMaterialEcpm", [](eng::java::JObject&, int32_t) -> double {
            throw eng::java::JavaThrowable("java.lang.IllegalStateException", "sdk down");
        });
    // Declared after registered, so it is destroyed first: the class whose lambda refers to the
    // counter is put back before the counter goes away.
    ReplacedMediation replaced(failing);

    AdsExt::Instance().CreatePopupSource({1, 2, 3});
    EXPECT_EQ(registered, 1);  // stops at the failing unit
    EXPECT_TRUE(logs->Contains("CreatePopupSource errorjava.lang.IllegalStateException: no source"));
    // The Java exception does not reach the caller; -2 is what the peek returns in its place.
    EXPECT_EQ(AdsExt::Instance().PeekMaterialEcpm(884001), -2);
    EXPECT_TRUE(logs->Contains("PeekMaterialEcpm errorjava.lang.IllegalStateException: sdk down"));
    // The replacement class defines only the two methods above, so handing over the list fails as
    // well and ends in a log line.
    AdsExt::Instance().SetCacheTuList({1});
    EXPECT_TRUE(logs->Contains("SetCacheTuList error"));
}

TEST_F(AdsExtTest, CacheListGoesWithItsStrategy) {
    AdsExt::Instance().SetCacheTuList({884002, 884003});
    auto snap = eng::java::KelboAds::Snapshot();
    EXPECT_EQ(snap.cacheTuList, (std::vector<int32_t>{884002, 884003}));
    // The strategy is driven as Java would drive it, by method name through Invoke. The 120 given
    // to the constructor comes back as the answer to getMaxPidRequests.
    AdsExt::CacheTuRequestStrategy strategy(120);
    EXPECT_EQ(strategy.Invoke("applyStrategy", {}), eng::JavaValue(true));
    EXPECT_EQ(strategy.Invoke("getMaxPidRequests", {}), eng::JavaValue(120));
}

TEST_F(AdsExtTest, SplashLoadsThroughTheBridgeAndShowsOnTheHost) {
    // A one-second show lets the later Settle reach the close callback.
    StartSdk("{}", R"({"units": {"884015": {"showSeconds": 1}}})");
    struct Loaded : VKAdLoadListener {
        void onSuccess() override { ++successes; }
        int successes = 0;
    };
    auto listener = std::make_shared<Loaded>();
    AdsExt::Instance().LoadSplashAd(884015, listener);
    EXPECT_TRUE(logs->Contains("LoadSplashAd called 884015"));
    Settle();
    EXPECT_EQ(Requested(), std::vector<int>{884015});
    EXPECT_EQ(listener->successes, 1);

    std::vector<std::string> heard;
    // Builds a callback that appends its word to heard, so the order of the entries is the order
    // in which the callbacks ran.
    auto note = [&heard](const char* what) { return [&heard, what] { heard.push_back(what); }; };
    AdsExt::Instance().ShowSplashAd(884015, note("shown"), note("fail"), note("close"));
    // Checked before any wait: the host has its ad as soon as ShowSplashAd returns, with the unit
    // passed as text.
    EXPECT_EQ(eng::java::HostActivity::Snapshot().cutScreenAds.back().adUnit, "884015");
    eng::java::KelboAds::WaitIdle();
    EXPECT_TRUE(heard.empty());  // queued for the ads manager's drain
    EXPECT_EQ(AdManager::PendingActions(), 1u);
    // One frame drains the single queued action, so only "shown" is heard; the close follows once
    // the ad's time has run out.
    RunFrames(1, kDt);
    EXPECT_EQ(heard, std::vector<std::string>{"shown"});
    Settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"shown", "close"}));

    AdsExt::Instance().ShowSplashAd(884015, note("shown"), note("fail"), note("close"));  // the material is used up
    Settle();
    EXPECT_EQ(heard.back(), "fail");
}

TEST_F(AdsExtTest, SwitchAdIsTimelyOutsideThePreload) { EXPECT_TRUE(AdsExt::Instance().IsTimeToShowSwitchAd()); }

}  // namespace
