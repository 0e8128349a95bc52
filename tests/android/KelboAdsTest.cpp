// The simulated ad module as Java callers see it: loads, material, ranking, shows and the host's
// cut-screen ad, with its clock moved by hand.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "android/AndroidJava.h"
#include "android/HostActivity.h"
#include "android/JavaCollections.h"
#include "android/Kelbo.h"
#include "android/KelboAds.h"
#include "JavaFixture.h"

namespace {

using eng::java::KelboAds;

/// A proxy that notes every call it receives, with the Java thread that made it.
class Spy : public eng::AndroidJavaProxy {
public:
    struct Call {
        std::string method;
        std::vector<eng::JavaValue> args;
        std::string thread;
    };
    // The default interface serves the load and show callbacks of the module; tests of other
    // listeners pass their own name.
    explicit Spy(std::string iface = "com.zentrac.android.mediation.api.LoadMaterialCallBack")
        : AndroidJavaProxy(std::move(iface)) {}

    // Takes over the dispatch as a whole, so a call is noted whatever its name, with no handler
    // bound. The arguments are copied because a span does not own them.
    eng::JavaValue Invoke(std::string_view method, std::span<const eng::JavaValue> args) override {
        auto& runtime = eng::java::JavaRuntime::Get();
        std::string thread = runtime.sdkWorker().IsCurrentThread()  ? "worker"
                             : runtime.uiThread().IsCurrentThread() ? "ui"
                                                                    : "other";
        // Calls arrive on Java threads while the test thread may be reading.
        std::lock_guard lock(mutex_);
        calls_.push_back({std::string(method), {args.begin(), args.end()}, thread});
        return {};
    }
    // Returns a copy made under the lock, so the caller can walk through it while further calls
    // come in.
    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> Methods() const {
        std::vector<std::string> out;
        // Goes through Calls() and takes no lock here: the mutex is not recursive, so locking it
        // twice on one thread would be an error.
        for (auto& c : Calls()) out.push_back(c.method);
        return out;
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// The result shares ownership with the spy, so the test can still read what was noted after
// handing it to Java.
std::shared_ptr<eng::AndroidJavaProxy> AsProxy(const std::shared_ptr<Spy>& spy) { return spy; }

class KelboAdsModule : public test::JavaSide {
protected:
    void SetUp() override {
        JavaSide::SetUp();
        // Fetched once per test. Settings() restarts the Java side afterwards, so calls through
        // this object must work on the restarted state.
        module = eng::AndroidJavaClass(eng::java::KelboClasses::kCore)
                     .CallStatic<eng::AndroidJavaObject>("modules")
                     .CallStatic<eng::AndroidJavaObject>("pellum");
    }
    /// Writes the settings and starts the Java side again, as a new launch reads them.
    void Settings(const std::string& json) {
        userDir.Write("kelbo_ads.json", json);
        Relaunch();
    }
    // Time passes only here as far as the tests are concerned. The wait lets the callbacks set off
    // by the new time finish, so spies can be checked right after a step.
    void Step(double seconds) {
        KelboAds::Advance(seconds);
        KelboAds::WaitIdle();
    }
    // The wait settles the request but does not move the clock, so a load with a latency is still
    // under way when this returns.
    std::shared_ptr<Spy> Load(int unit) {
        auto spy = std::make_shared<Spy>();
        module.Call("requestMaterialBySourceName", unit, AsProxy(spy));
        KelboAds::WaitIdle();
        return spy;
    }
    bool HasCache(int unit) { return module.Call<bool>("hasCache", unit); }
    // Gives 0 for a unit without loaded material.
    double Ecpm(int unit) {
        return module.Call<eng::AndroidJavaObject>("getMediationManager").Call<double>("peekMaterialEcpm", unit);
    }
    // Gives the first of the best loaded candidates, or 0 if none is loaded.
    int Highest(std::vector<int> units) {
        eng::AndroidJavaObject list("java.util.ArrayList");
        for (int u : units) list.Call("add", eng::JavaValue(u));
        return module.Call<int>("getHighestEcpmMaterialSpace", list);
    }
    // One spy per callback, so a test sees not only what was reported but through which callback.
    struct ShowSpies {
        std::shared_ptr<Spy> reward = std::make_shared<Spy>(), click = std::make_shared<Spy>(),
                             close = std::make_shared<Spy>(), fetch = std::make_shared<Spy>();
    };
    ShowSpies ShowIncentive(int unit) {
        ShowSpies s;
        eng::AndroidJavaObject map("java.util.HashMap");
        // The callbacks go in the order reward, click, close, fetch. They have one type, so a swap
        // would compile and only mix up the spies; ShowPopup has another order.
        module.Call("showIncentive", eng::AndroidJavaObject(), unit, AsProxy(s.reward), AsProxy(s.click),
                    AsProxy(s.close), AsProxy(s.fetch), true, map, map);
        KelboAds::WaitIdle();
        return s;
    }
    ShowSpies ShowPopup(int unit) {
        ShowSpies s;
        // Here the order is click, close, fetch, reward.
        module.Call("showMaterialByPopup", unit, AsProxy(s.click), AsProxy(s.close), AsProxy(s.fetch),
                    AsProxy(s.reward), true, nullptr, nullptr);
        KelboAds::WaitIdle();
        return s;
    }

    eng::AndroidJavaObject module;
};

TEST_F(KelboAdsModule, LoadsEndAfterTheirLatencyWithTheirOutcome) {
    struct Case {
        const char* name;
        const char* unitSettings;  // the unit's entry in kelbo_ads.json
        bool online;
        // In seconds after the request: no report may have come at quietUntil, and it must be
        // there at reportBy. The default latency is thus held between 0.45 and 0.55.
        double quietUntil, reportBy;
        const char* report;
        double ecpm;  // of the material afterwards; 0 for none
    };
    const Case cases[] = {
        {"defaults", "{}", true, 0.45, 0.55, "onFinished", 10.0},
        {"own latency and eCPM", R"({"latency": 2, "ecpm": 25.5})", true, 1.9, 2.1, "onFinished", 25.5},
        {"never succeeds", R"({"successRate": 0})", true, 0.45, 0.55, "onFailed", 0},
        {"offline", "{}", false, 0.45, 0.55, "onFailed", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the unit's entry into the whole file, for example {"units": {"884002":
        // {"successRate": 0}}}.
        Settings(std::string(R"({"units": {"884002": )") + c.unitSettings + "}}");
        // Set in every case, so that none depends on the one before it.
        KelboAds::SetOnline(c.online);
        auto spy = Load(884002);
        Step(c.quietUntil);
        EXPECT_TRUE(spy->Calls().empty());
        EXPECT_TRUE(KelboAds::Busy());
        // Steps add up, so only the difference is added: 0.45 and then 0.1 reach 0.55.
        Step(c.reportBy - c.quietUntil);
        // Stops the test on a mismatch, because the next line reads the first call and would run
        // past the end of an empty list.
        ASSERT_EQ(spy->Methods(), std::vector<std::string>{c.report});
        EXPECT_EQ(spy->Calls()[0].thread, "worker");
        EXPECT_EQ(HasCache(884002), c.ecpm > 0);
        EXPECT_DOUBLE_EQ(Ecpm(884002), c.ecpm);
        EXPECT_FALSE(KelboAds::Busy());
    }
}

TEST_F(KelboAdsModule, HighestEcpmAmongLoadedCandidates) {
    Settings(R"({"units": {"1": {"ecpm": 5, "cached": true}, "2": {"ecpm": 9, "cached": true},
                          "3": {"ecpm": 9, "cached": true}, "4": {"ecpm": 50}}})");
    // Unit 4 has the highest value, 50, but no material, so it does not count. Units 2 and 3 share
    // 9, and 2 comes first in the list.
    EXPECT_EQ(Highest({1, 2, 3, 4}), 2);
    EXPECT_EQ(Highest({3, 2}), 3);  // a tie goes to the first candidate
    EXPECT_EQ(Highest({4}), 0);     // nothing loaded
    EXPECT_EQ(Highest({}), 0);
    EXPECT_TRUE(HasCache(1));
    EXPECT_FALSE(HasCache(4));
}

TEST_F(KelboAdsModule, RewardedShowReportsShownRewardAndCloseAndUsesUpTheMaterial) {
    Settings(R"({"units": {"884002": {"cached": true, "showSeconds": 3}}})");
    auto s = ShowIncentive(884002);
    ASSERT_EQ(s.fetch->Methods(), std::vector<std::string>{"onSuccess"});
    // The material is used up when the show starts, not when it closes.
    EXPECT_FALSE(HasCache(884002));
    auto show = KelboAds::CurrentShow();
    ASSERT_TRUE(show);
    EXPECT_EQ(show->unit, 884002);
    EXPECT_EQ(show->kind, eng::java::AdShowKind::Incentive);

    // Just short of the 3 seconds: 0.1 is left and nothing has closed yet. The next step reaches
    // 3.1, which ends the show, gives the reward and closes it without a call to CloseShow.
    Step(2.9);
    EXPECT_TRUE(s.close->Calls().empty());
    EXPECT_NEAR(KelboAds::CurrentShow()->remaining, 0.1, 1e-9);
    Step(0.2);
    ASSERT_EQ(s.reward->Methods(), std::vector<std::string>{"onRewarded"});
    EXPECT_EQ(s.close->Methods(), std::vector<std::string>{"onMaterialClose"});
    EXPECT_EQ(s.close->Calls()[0].thread, "ui");
    EXPECT_FALSE(KelboAds::CurrentShow());

    // Nothing was loaded since the first show, so this one fails.
    auto again = ShowIncentive(884002);
    EXPECT_EQ(again.fetch->Methods(), std::vector<std::string>{"onFailed"});
}

TEST_F(KelboAdsModule, ShowsThatCannotPlayFailThroughTheFetchCallback) {
    struct Case {
        const char* name;
        const char* settings;
        bool online, another;
    };
    // Unit 7 is the one under test. Unit 8 always has material and is shown first only where
    // another ad must already be on screen.
    const Case cases[] = {
        {"no material", R"({"units": {"7": {}, "8": {"cached": true}}})", true, false},
        {"offline", R"({"units": {"7": {"cached": true}, "8": {"cached": true}}})", false, false},
        {"another ad on screen", R"({"units": {"7": {"cached": true}, "8": {"cached": true}}})", true, true},
        {"material that does not play",
         R"({"units": {"7": {"cached": true, "showFailRate": 1}, "8": {"cached": true}}})", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings(c.settings);
        KelboAds::SetOnline(c.online);
        if (c.another) {
            ASSERT_EQ(ShowPopup(8).fetch->Methods(), std::vector<std::string>{"onSuccess"});
        }
        auto s = ShowPopup(7);
        EXPECT_EQ(s.fetch->Methods(), std::vector<std::string>{"onFailed"});
        // Long enough for a late callback to turn up. A show that never started must report
        // neither a close nor a reward.
        Step(10);
        EXPECT_TRUE(s.close->Calls().empty());
        EXPECT_TRUE(s.reward->Calls().empty());
    }
}

TEST_F(KelboAdsModule, HostOverlayClosesAndClicksTheShow) {
    Settings(R"({"units": {"5": {"cached": true, "showSeconds": 2}, "6": {"cached": true, "showSeconds": 2}}})");
    // The show now stays on screen after its time has run out, until CloseShow is called.
    KelboAds::SetAutoClose(false);
    auto watched = ShowIncentive(5);
    EXPECT_TRUE(KelboAds::ClickShow());
    // Well past the 2 seconds. The click before it neither closes the show nor stops its
    // countdown.
    Step(5);
    EXPECT_EQ(watched.click->Methods(), std::vector<std::string>{"onMaterialClick"});
    auto show = KelboAds::CurrentShow();
    ASSERT_TRUE(show);  // ran out, waits for the close button
    EXPECT_TRUE(show->closable);
    EXPECT_EQ(show->remaining, 0);
    EXPECT_TRUE(KelboAds::CloseShow());
    // The callbacks set off by closing run on another thread, so they are waited for before the
    // spies are read.
    KelboAds::WaitIdle();
    EXPECT_EQ(watched.reward->Methods(), std::vector<std::string>{"onRewarded"});
    EXPECT_EQ(watched.close->Methods(), std::vector<std::string>{"onMaterialClose"});

    auto skipped = ShowIncentive(6);
    // Half of the 2 seconds, so the show is still running when it is closed.
    Step(1);
    EXPECT_TRUE(KelboAds::CloseShow());
    KelboAds::WaitIdle();
    EXPECT_TRUE(skipped.reward->Calls().empty());  // closed before its end: no reward notice
    EXPECT_EQ(skipped.close->Methods(), std::vector<std::string>{"onMaterialClose"});
    // With no show on screen, closing and clicking both answer false.
    EXPECT_FALSE(KelboAds::CloseShow());
    EXPECT_FALSE(KelboAds::ClickShow());
}

TEST_F(KelboAdsModule, NativePopupAndCutScreenAdReportToTheirListeners) {
    Settings(
        R"({"units": {"884008": {"cached": true, "showSeconds": 1}, "884015": {"cached": true, "showSeconds": 1}}})");
    eng::AndroidJavaClass helper(eng::java::KelboAdClasses::kPlinthAdHelper);
    eng::AndroidJavaObject map("java.util.HashMap");
    auto popup = std::make_shared<Spy>("com.voltrik.business.ad.VKAdManager$VKNativeAdListener");
    helper.CallStatic("showNativeAdByPopup", 884008, eng::AndroidJavaObject(), std::string("layout_x"), AsProxy(popup),
                      map);
    KelboAds::WaitIdle();
    EXPECT_EQ(KelboAds::CurrentShow()->layout, "layout_x");
    Step(1.5);
    EXPECT_EQ(popup->Methods(), (std::vector<std::string>{"onShown", "onClose"}));
    // The first popup used up the only material of 884008, so the same request now fails, with -1
    // as the first argument.
    auto empty = std::make_shared<Spy>("com.voltrik.business.ad.VKAdManager$VKNativeAdListener");
    helper.CallStatic("showNativeAdByPopup", 884008, eng::AndroidJavaObject(), std::string("layout_x"), AsProxy(empty),
                      map);
    KelboAds::WaitIdle();
    ASSERT_EQ(empty->Methods(), std::vector<std::string>{"onShowFailed"});
    EXPECT_EQ(empty->Calls()[0].args[0], eng::JavaValue(-1));

    auto activity =
        eng::AndroidJavaClass(eng::java::HostClasses::kPlayer).GetStatic<eng::AndroidJavaObject>("currentActivity");
    struct Case {
        std::string unit;
        std::vector<std::string> reports;
    };
    // The order of the rows matters: the first uses up the material of 884015, so the second finds
    // none. The third has a unit text that is not a number.
    const Case cases[] = {
        {"884015", {"onShowSuccess", "onClose"}}, {"884015", {"onShowFail"}}, {"88x", {"onShowFail"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        auto cut = std::make_shared<Spy>(eng::java::HostClasses::kCutScreenAdListener);
        activity.Call("showCutScreenAd", c.unit, AsProxy(cut));
        KelboAds::WaitIdle();
        // Outlasts the 1 second show, so its close is among the reports compared below.
        Step(1.5);
        EXPECT_EQ(cut->Methods(), c.reports);
        // The request is noted by the host even when the show fails.
        EXPECT_EQ(eng::java::HostActivity::Snapshot().cutScreenAds.back().adUnit, c.unit);
    }
}

TEST_F(KelboAdsModule, DamagedSettingsAreReportedAndTheDefaultsServe) {
    userDir.Write("kelbo_ads.json", "{not json");
    Relaunch();
    // Unit 42 appears in no settings, so it loads with the defaults and is finished within the 1
    // second step.
    auto spy = Load(42);
    Step(1);
    EXPECT_EQ(spy->Methods(), std::vector<std::string>{"onFinished"});
    EXPECT_TRUE(logs->Contains("kelbo_ads.json must hold one JSON object"));

    Settings(R"({"units": {"x1": {}, "9": {"ecpm": "high", "cached": true}}})");
    // Only the bad value is replaced: the unit keeps its cached material, since without it the
    // result would be 0, and takes the default eCPM of 10. The bad unit name beside it does not
    // spoil the entry.
    EXPECT_DOUBLE_EQ(Ecpm(9), 10.0);
    EXPECT_TRUE(logs->Contains("\"x1\" is not an ad unit number"));
    EXPECT_TRUE(logs->Contains("\"ecpm\" must be a number"));
}

}  // namespace
