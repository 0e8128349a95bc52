// Coming back from the background: the host activity pauses and resumes the engine and tells the ads
// manager how long the app was away, which decides whether the foreground ad plays.
#include "AdsFixture.h"

#include <string>
#include <vector>

#include "android/HostActivity.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

using namespace RKGame;
using eng::java::HostActivity;

namespace {

using ForegroundReturn = test::AdsTest;

// The foreground ad is loaded from the start, so a case without a show is explained by the gate
// and not by a missing ad.
constexpr const char* kSplashLoaded = R"({"units": {"884015": {"cached": true, "ecpm": 50.0, "showSeconds": 2.0}}})";

// A unit that the SDK has no record of counts as zero shows.
int Shows(int unit) {
    for (const auto& u : eng::java::KelboAds::Snapshot().units)
        if (u.unit == unit) return u.shows;
    return 0;
}

TEST_F(ForegroundReturn, OnlyALongEnoughStayAwayPlaysTheForegroundAd) {
    struct Case {
        const char* name;
        int64_t awayMs;
        bool shown;
    };
    // With an interval of 30 s, a stay of 29,999 ms is too short and one of exactly 30,000 ms is
    // enough.
    for (const Case& c :
         {Case{"short stay", 29'999, false}, Case{"long stay", 30'000, true}, Case{"clock set back", -60'000, false}}) {
        SCOPED_TRACE(c.name);
        StartSdk(R"({"splash_time_interval": "30"})", kSplashLoaded);
        eng::WallClock::SetFixed(1'750'000'000'000);
        // The show count and the date of the last show are cleared, so the show in the long case
        // cannot influence the case after it.
        InterAdUtils::SetAdShowTimes(0);
        InterAdUtils::SetInterAdLastShowDate("");
        logs->Clear();
        HostActivity::OnPause();
        HostActivity::OnPause();  // a second pause neither restarts the stay nor sends again
        RunFrames(1, kDt);
        EXPECT_TRUE(HostActivity::Snapshot().inBackground);
        EXPECT_TRUE(logs->Contains("DravoTuCache OnAppBackground with duration 0"));
        // The clock moves between pause and resume, so this amount is the whole stay.
        eng::WallClock::Advance(c.awayMs);
        HostActivity::OnResume();
        RunUntilIdle();
        EXPECT_FALSE(HostActivity::Snapshot().inBackground);
        EXPECT_EQ(Shows(884015), c.shown ? 1 : 0);
        EXPECT_EQ(InterAdUtils::GetAdShowTimes(), c.shown ? 1 : 0);
        EXPECT_EQ(logs->Contains("DravoTuCache all pass through, show switch ad"), c.shown);
    }
    // The stay of -60 s is logged as 0 s, so a clock set back gives a short stay and no ad.
    EXPECT_TRUE(logs->Contains("DravoTuCache not show switch ad for duration 0 < 30"));  // the clock went back
}

TEST_F(ForegroundReturn, TheEngineHearsThePauseAndAResumeWithoutAPauseDoesNothing) {
    struct Listener : eng::Component {
        ENG_TYPE(Listener, eng::Component)
    public:
        void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
        std::vector<std::string> heard;
    };
    auto* listener = eng::GameObject::Create("Listener")->AddComponent<Listener>();
    HostActivity::OnResume();
    // A frame runs before the checks, so a message sent late would still be caught.
    RunFrames(1, kDt);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_FALSE(logs->Contains("OnAppForeground"));
    EXPECT_FALSE(logs->Contains("prepare check show switch ad"));
    HostActivity::OnPause();
    HostActivity::OnResume();
    HostActivity::OnResume();
    RunFrames(1, kDt);
    // Three resumes and one pause reach the listener as a single pair: the resume before the pause
    // and the repeated one after it are both dropped.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_TRUE(logs->Contains("DravoTuCache prepare check show switch ad"));
}

}  // namespace
