// The rating prompt: when the remote value and the earlier answers let it open, and what its stars,
// "later" and submit leave behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "android/HostActivity.h"
#include "android/Kelbo.h"
#include "engine/GameObject.h"
#include "engine/WallClock.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "services/RemoteConfigManager.h"
#include "shell/GameEntry.h"
#include "ui/ScoreGuideUI.h"

namespace {

using namespace RKGame;
// Id under which the prompt's form is packaged; IsOpen asks for it by the same number.
constexpr int kPrompt = 10002;
constexpr int64_t kNow = 1'800'000'000'000;  // ms

class ScoreGuideTest : public test::DialogFixture {
protected:
    // The clock is pinned so that the one-day wait can be tested to the second. Both forms must be
    // added before CommitContent; the toast is needed too, since a low rating opens it.
    void SetUp() override {
        DialogFixture::SetUp();
        eng::WallClock::SetFixed(kNow);
        for (const char* f : {"SpriteAtlas/Rating#40040.spriteatlas", "SpriteAtlas/Rating#40040.png",
                              "SpriteAtlas/Interface#40030.spriteatlas", "SpriteAtlas/Interface#40030.png"})
            resources.Write(f, Read(f));
        AddPackagedForm(10004, "GlobalToast", test::FormRow{.multiInstance = true});
        AddPackagedForm(kPrompt, "UIScoreGuide", test::FormRow{.mutex = true});
        CommitContent();
        LoadDictionary();
    }
    // The clock setting is static and would carry over into later tests, so it goes back to system
    // time here.
    void TearDown() override {
        eng::WallClock::UseSystem();
        DialogFixture::TearDown();
    }
    /// The remote value as the SDK's A/B file carries it (or the built-in one), and the app's version.
    void Remote(const std::string& value, const std::string& appVersion = "1.0.3") {
        // Both files are written before the restart because the new player reads them while
        // launching. The value is pasted in as raw JSON, so callers pass JSON text, quotes
        // included when it is a string. With an empty value no file is written, and one left by an
        // earlier call stays in force.
        userDir.Write("device.json", R"({"version": ")" + appVersion + R"("})");
        if (!value.empty()) userDir.Write("abtest.json", R"({"kEvaluationShouldShow": )" + value + "}");
        StartPlayerAgain();
    }
    // Replaces the player but keeps userDir, so settings saved earlier are found again. The
    // content and the dictionary belong to the old player and have to be loaded anew. The package
    // id given to the Java runtime is the one that later shows up in the store page request.
    void StartPlayerAgain() {
        StopPlayer();
        StartPlayer();
        MakeRoot();
        GameEntry::InitBuiltinComponents();
        eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"});
        RunFrames(1);  // the launch made the configuration; it fills in when it starts
        CommitContent();
        LoadDictionary();
    }
    /// Show, and how often this call's close action has run so far.
    int ShowAndCount() {
        // Reset for each call, so the result does not include earlier closes. A result of 1 means
        // the prompt was refused and the action ran at once; 0 normally means it is open. The
        // action counts into a member, so a close that comes later can still be read from closes.
        closes = 0;
        ScoreGuideUI::Show([this] { ++closes; });
        Advance(0.6f);
        return closes;
    }
    ScoreGuideUI* Prompt() const { return Form<ScoreGuideUI>(UIFormType::ScoreGuideUI); }
    static gf::SettingComponent& Setting() { return *GameEntry::Setting(); }
    // Picks the rating events out of the SDK's records in their recorded order, so back() is the
    // newest. The parameters pass through text to become the same JSON type that J() makes.
    // Records without an event field are skipped.
    std::vector<eng::Json> RateShows() {
        std::vector<eng::Json> out;
        for (auto& r : eng::java::KelboSdk::Snapshot().records)
            if (r.params.value("event", "") == "rate_show") out.push_back(eng::Json::parse(r.params.dump()));
        return out;
    }
    static eng::Json J(const char* text) { return eng::Json::parse(text); }
    int closes = 0;
};

// Opens for app versions below 104. The dots are dropped before comparing: 1.0.3 becomes 103 and
// passes, while 1.0.4 becomes 104 and does not.
constexpr const char* kAllowed = R"({"android":{"version":104,"should_show":true}})";

TEST_F(ScoreGuideTest, TheRemoteValueAndTheVersionDecide) {
    struct Case {
        const char* remote;  ///< "" leaves the built-in value
        const char* version;
        bool opens;
        int closeRuns;
    };
    const Case cases[] = {
        {kAllowed, "1.0.3", true, 0},
        {kAllowed, "1.0.4", false, 1},
        {R"({"android":{"version":104,"should_show":false}})", "1.0.3", false, 1},
        {kAllowed, "1.0.3-beta", false, 1},  // a version that is no number after the dots go
        {"", "1.0.3", false, 1},             // the built-in value never shows it
        {R"("{not json")", "1.0.3", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remote) + " / " + c.version);
        // Wipes the value of the previous case; otherwise the case with an empty remote string
        // would still see it instead of the built-in one.
        userDir.Write("abtest.json", "{}");
        Remote(c.remote, c.version);
        EXPECT_EQ(ShowAndCount(), c.closeRuns);
        EXPECT_EQ(IsOpen(kPrompt), c.opens);
    }
}

TEST_F(ScoreGuideTest, AnEmptyRemoteValueOnlyWarns) {
    // The argument is a pair of quotes, so the file does hold a value, namely an empty string.
    // Unlike the other refusals, this one leaves the close action unrun: the count is 0 although
    // nothing opens.
    Remote(R"("")");
    EXPECT_EQ(ShowAndCount(), 0);
    EXPECT_FALSE(IsOpen(kPrompt));
    EXPECT_TRUE(logs->Contains(" 远程配置为为空,请检测配置！！！"));
}

TEST_F(ScoreGuideTest, TheFirstPromptAsksWithTheUsTextAndStarsLightTheSubmit) {
    Remote(kAllowed);
    ShowAndCount();
    ScoreGuideUI* p = Prompt();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tipText->text(), "Are you enjoying the game? Tap the stars to rate it!");
    EXPECT_TRUE(p->usText->gameObject()->activeSelf());
    EXPECT_FALSE(p->submitButton->interactable());
    EXPECT_FLOAT_EQ(p->submitImage->color().a, 0.7f);
    EXPECT_EQ(RateShows(), (std::vector<eng::Json>{J(R"({"event":"rate_show","record":"1"})")}));

    // Stars are indexed from 0, so pressing stars[2] gives a rating of 3 and lights the first
    // three. Until a star is chosen the submit button is disabled and its image drawn at 0.7
    // alpha.
    p->stars[2]->GetComponent<eng::Button>()->Press();
    EXPECT_EQ(p->StarCount(), 3);
    EXPECT_TRUE(p->submitButton->interactable());
    EXPECT_FLOAT_EQ(p->submitImage->color().a, 1.0f);
    std::vector<std::string> lit;
    for (auto& s : p->stars) lit.push_back(s->sprite()->name());
    EXPECT_EQ(lit, (std::vector<std::string>{"star_on", "star_on", "star_on", "star_off", "star_off"}));
}

TEST_F(ScoreGuideTest, ALowRatingThanksHidesThePanelAndClosesTwoSecondsLater) {
    Remote(kAllowed);
    ShowAndCount();
    ScoreGuideUI* p = Prompt();
    ASSERT_NE(p, nullptr);
    // Calling the handler directly gets past the disabled button, so this checks the handler's own
    // guard against a rating of zero.
    p->OnSubmitButton();  // no star yet: nothing
    EXPECT_EQ(Setting().GetInt(ScoreGuideUI::PREFSKEY_SUBMIT_COUNT), 0);
    EXPECT_TRUE(p->Panle->activeSelf());

    p->OnLightStar(3);
    p->OnSubmitButton();
    EXPECT_FALSE(p->Panle->activeSelf());
    EXPECT_EQ(Setting().GetInt(ScoreGuideUI::PREFSKEY_SUBMIT_COUNT), 1);
    // Time since the submit: at 0.3 s the toast is up, at 1.8 s the hidden prompt is still open
    // and its close action has not run, and at 2.8 s both have happened. The submission itself is
    // counted at once, not at the close.
    Advance(0.3f);
    EXPECT_TRUE(IsOpen(10004)) << "the thank-you toast";
    Advance(1.5f);
    EXPECT_TRUE(IsOpen(kPrompt));
    EXPECT_EQ(closes, 0);
    Advance(1.0f);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(IsOpen(kPrompt));
    EXPECT_EQ(RateShows().back(), J(R"({"event":"rate_show","record":"1","action":"submit","star":"3"})"));
    EXPECT_TRUE(eng::java::HostActivity::Snapshot().storePagesOpened.empty());

    // A submission is the last: never again, even a day later.
    eng::WallClock::Advance(3 * 86400'000LL);
    EXPECT_EQ(ShowAndCount(), 1);
    EXPECT_FALSE(IsOpen(kPrompt));
}

TEST_F(ScoreGuideTest, FiveStarsOpenTheStorePageAndRunNoCloseAction) {
    Remote(kAllowed);
    ShowAndCount();
    Prompt()->OnLightStar(5);
    Prompt()->OnSubmitButton();
    Advance(0.6f);
    // The store page is opened on the host's UI thread, so the snapshot may be read only after
    // that thread has caught up.
    eng::java::HostActivity::WaitForUiThread();
    EXPECT_FALSE(IsOpen(kPrompt));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(eng::java::HostActivity::Snapshot().storePagesOpened,
              (std::vector<std::string>{"market://details?id=com.tarnwick.test"}));
}

// Postponing stores the time in seconds, as text, and counts up. The prompt may return once a full
// day has passed, with another text and record number 2, until two postponements have been used.
TEST_F(ScoreGuideTest, LaterWaitsADayAndCountsTwiceAtMost) {
    Remote(kAllowed);
    ShowAndCount();
    Prompt()->OnLaterButton();
    Advance(0.6f);
    EXPECT_FALSE(IsOpen(kPrompt));
    EXPECT_EQ(closes, 0) << "later runs no close action";
    EXPECT_EQ(Setting().GetString(ScoreGuideUI::PREFSKEY_TIMESTAMP), std::to_string(kNow / 1000));
    EXPECT_EQ(RateShows().back(), J(R"({"event":"rate_show","record":"1","action":"later","star":"0"})"));

    // One second short of a day is refused, and exactly 86400 seconds is enough. The refused call
    // leaves the stored time alone; if it wrote a new one, the single extra second would not open
    // the prompt.
    eng::WallClock::Advance(86399'000);
    EXPECT_EQ(ShowAndCount(), 1);
    EXPECT_FALSE(IsOpen(kPrompt));
    eng::WallClock::Advance(1'000);
    ShowAndCount();
    ASSERT_TRUE(IsOpen(kPrompt));
    EXPECT_EQ(Prompt()->tipText->text(), "Do you like Tarnwick? Give us five stars!");
    EXPECT_FALSE(Prompt()->usText->gameObject()->activeSelf());
    EXPECT_EQ(RateShows().back(), J(R"({"event":"rate_show","record":"2"})"));
    Prompt()->OnLaterButton();
    Advance(0.6f);

    // The answers outlive a restart; two postponements are the most.
    StartPlayerAgain();
    EXPECT_EQ(ScoreGuideUI::LaterCnt(), 2);
    eng::WallClock::Advance(10 * 86400'000LL);
    EXPECT_EQ(ShowAndCount(), 1);
    EXPECT_FALSE(IsOpen(kPrompt));
}

// Read as zero, the last postponement lies far more than a day back, so unreadable text does not
// block the prompt.
TEST_F(ScoreGuideTest, AStoredTimeThatIsNoNumberCountsAsZero) {
    Remote(kAllowed);
    Setting().SetString(ScoreGuideUI::PREFSKEY_TIMESTAMP, "yesterday");
    ShowAndCount();
    EXPECT_TRUE(IsOpen(kPrompt));
}

}  // namespace
