// Load coalescing: one SDK load per ad unit at a time, its result told to every waiting listener.
#include "AdsFixture.h"

#include <stdexcept>

using namespace RKGame;

namespace {

/// Writes down what it hears under a name.
class Probe : public VKAdLoadListener {
public:
    // Keeps only a reference to the log, so the vector must outlive the listener while the loader
    // still holds it.
    Probe(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void onSuccess() override { log_.push_back(name_ + ":ok"); }
    void onFailed() override { log_.push_back(name_ + ":fail"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// Throws from both answers, so it breaks the round whichever result is told.
class Throwing : public VKAdLoadListener {
public:
    void onSuccess() override { throw std::runtime_error("waiter broke"); }
    void onFailed() override { throw std::runtime_error("waiter broke"); }
};

using AdLoader = test::AdsTest;

TEST_F(AdLoader, ConcurrentRequestsShareOneLoad) {
    std::vector<std::string> heard;
    DravoAdLoader& loader = DravoAdLoader::Instance();
    loader.LoadRewardedVideoAd(884001, std::make_shared<Probe>(heard, "first"));
    loader.LoadRewardedVideoAd(884001, std::make_shared<Probe>(heard, "second"));
    EXPECT_TRUE(loader.IsLoading(884001));
    // The second request finds the unit loading. It is logged as a conflict and only adds its
    // listener to the list.
    EXPECT_TRUE(logs->Contains("DravoTuCache conflict load for RewardedVideoAd 884001"));
    RunUntilIdle();
    // Listeners hear the result in the order in which they asked.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:ok", "second:ok"}));
    EXPECT_EQ(SdkRequests(884001), 1);
    EXPECT_FALSE(loader.IsLoading(884001));

    loader.LoadRewardedVideoAd(884001, std::make_shared<Probe>(heard, "third"));  // after the result: a new load
    RunUntilIdle();
    EXPECT_EQ(SdkRequests(884001), 2);
    EXPECT_EQ(heard.back(), "third:ok");
}

TEST_F(AdLoader, KindsShareTheUnitsLoadAndFailuresReachEveryone) {
    StartSdk("{}", R"({"units": {"884010": {"successRate": 0.0}}})");
    std::vector<std::string> heard;
    DravoAdLoader& loader = DravoAdLoader::Instance();
    loader.LoadInterstitialAd(884010, std::make_shared<Probe>(heard, "interstitial"));
    loader.LoadRewardedVideoAd(884010, std::make_shared<Probe>(heard, "rewarded"));
    // Waiting lists are kept by unit and not by kind, so a rewarded request joins the interstitial
    // load. The message names the kind of the later request.
    EXPECT_TRUE(logs->Contains("DravoTuCache conflict load for RewardedVideoAd 884010"));
    RunUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"interstitial:fail", "rewarded:fail"}));
    EXPECT_EQ(SdkRequests(884010), 1);
}

TEST_F(AdLoader, AThrowingWaiterDoesNotKeepTheUnitLoading) {
    std::vector<std::string> heard;
    DravoAdLoader& loader = DravoAdLoader::Instance();
    // Listeners are put in the list directly and the result is told by hand, so no SDK load takes
    // part and everything happens within the call.
    loader.AppendToListenerList(884003, std::make_shared<Throwing>());
    loader.AppendToListenerList(884003, std::make_shared<Probe>(heard, "after"));
    DravoAdLoader::NotifyAdLoadListener(884003, true);
    // The exception of the first listener is caught and sent to the crash reporter, and the round
    // goes on to the next one.
    EXPECT_EQ(heard, (std::vector<std::string>{"after:ok"}));
    EXPECT_FALSE(loader.IsLoading(884003));
    ASSERT_EQ(eng::CrashReporter::Reports().size(), 1u);
    EXPECT_EQ(eng::CrashReporter::Reports()[0].label, "DravoAdLoader Error");
}

TEST_F(AdLoader, ResultForAnUnknownUnitIsReported) {
    // No listener was ever added for this unit, so the loader has no list for it.
    DravoAdLoader::NotifyAdLoadListener(884777, true);
    EXPECT_TRUE(logs->Contains("DravoTuCache notify empty listener 884777"));
    ASSERT_EQ(eng::CrashReporter::Reports().size(), 1u);
    EXPECT_EQ(eng::CrashReporter::Reports()[0].message, "DravoTuCache notify empty listener 884777");

    // Adding a null listener is enough to make the unit known. The first notice skips it and
    // empties the list, the second finds the list empty, and the report count stays at the 1 left
    // by 884777.
    DravoAdLoader::Instance().AppendToListenerList(884778, nullptr);
    DravoAdLoader::NotifyAdLoadListener(884778, false);
    DravoAdLoader::NotifyAdLoadListener(884778, false);  // a known unit with an empty list: no error
    EXPECT_EQ(eng::CrashReporter::Reports().size(), 1u);
}

}  // namespace
