// The launch page: the agreement on a first launch, the services that start only after consent, the
// bar and the stored consent, the agreement line's wrap and the links.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/UiFixture.h"
#include "ads/AdManager.h"
#include "ads/DravoTuCache.h"
#include "android/JavaRuntime.h"
#include "android/Kelbo.h"
#include "android/Permission.h"
#include "data/GameUtil.h"
#include "engine/CrashReporter.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/Screen.h"
#include "engine/input/Device.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "shell/Constant.h"
#include "game/ProcedurePreload.h"
#include "ui/HyperlinkText.h"
#include "game/LaunchPage.h"

using namespace RKGame;

namespace {

// Drives the launch page as a form built from the packaged prefab and checks what may happen
// before, during and after the tap on play. SetUp puts the prefab into the test resources and
// starts the Java runtime, and Open then hands the page the fixture's own ProcedurePreload, whose
// Agreed flag tells when the page lets the player through. Restart brings the player up again on
// the same user folder, which separates stored consent from consent held in memory. Results are
// read from the SDKs' static state, the settings and the login events parsed out of the log.
constexpr const char* kPageAsset = "Assets/GameMain/Resources/Prefabs/UI/UILaunchPage#10003.prefab";
// One frame at 60 frames a second, so a count of n * 60 frames stands for n seconds of game time.
constexpr float kFrame = 1.0f / 60.0f;

class LaunchPageTest : public test::UiFixture {
protected:
    // Permission and CrashReporter keep static state, so both are reset here; otherwise a request
    // or start made by an earlier test would count in this one.
    void SetUp() override {
        RegisterLaunchPageTypes();
        UiFixture::SetUp();
        std::ifstream in(std::string(TW_RESOURCES_DIR) + "/Resources/Prefabs/UI/UILaunchPage#10003.prefab");
        std::stringstream prefab;
        prefab << in.rdbuf();
        // A missing file gives an empty stream rather than an exception. The assertion stops the
        // setup here, and the test body is then skipped.
        ASSERT_FALSE(prefab.str().empty());
        resources.Write("Prefabs/UI/UILaunchPage#10003.prefab", prefab.str());
        LoadDictionary();
        eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"});
        eng::Permission::Reset();
        eng::CrashReporter::Reset();
        eng::Application::SetOpenURLHandler([this](std::string_view url) { opened.emplace_back(url); });
    }
    // The base teardown runs while the Java runtime is still up, and the runtime is shut down
    // last.
    void TearDown() override {
        // The handler captures this fixture, so it has to go before the fixture does; a link
        // opened later would write into a destroyed vector.
        eng::Application::SetOpenURLHandler(nullptr);
        eng::CrashReporter::Reset();
        UiFixture::TearDown();
        eng::java::JavaRuntime::Shutdown();
    }

    /// Opens the page as the preload procedure does and lets it set up.
    LaunchPage* Open() {
        // The last argument reaches the page as its preload procedure; the first test compares the
        // address.
        ui()->OpenUIForm(kPageAsset, "Loading-0", 50, false, &preload);
        RunFrames(1);
        gf::UIForm* form = ui()->GetUIForm(kPageAsset);
        // Null when the form did not open or its logic is of another type, which is why callers
        // assert on the result before using it.
        return form ? dynamic_cast<LaunchPage*>(form->Logic()) : nullptr;
    }
    /// Stops the app and starts it again on the same user folder.
    void Restart() {
        // Page pointers taken before this call are stale, so a test calls Open again afterwards.
        // The preload member is not rebuilt and lives through the restart.
        StopPlayer();
        StartPlayer();
        MakeRoot();
        GameEntry::InitBuiltinComponents();
        LoadDictionary();
    }
    static eng::GameObject* Find(LaunchPage* page, const char* path) {
        eng::Transform* t = page->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    static eng::Button* PlayButton(LaunchPage* page) {
        eng::GameObject* go = Find(page, "FirstLaunch/PlayButton");
        return go ? go->GetComponent<eng::Button>() : nullptr;
    }
    // Looks at the whole parent chain, so a widget under a hidden panel counts as hidden. A path
    // that is not found also gives false.
    static bool Shown(LaunchPage* page, const char* path) {
        eng::GameObject* go = Find(page, path);
        return go && go->activeInHierarchy();
    }
    /// The tracking events recorded on the login path, in order.
    std::vector<std::string> LoginEvents() const {
        // Takes the text between the marker and the next comma: "path=path_login,
        // event=OnEnterLoginScene, x" gives "OnEnterLoginScene". With no comma left, the whole
        // rest of the message is kept. Messages without the marker are skipped.
        std::vector<std::string> out;
        const std::string marker = "path=path_login, event=";
        for (const eng::LogEntry& e : logs->entries())
            if (auto at = e.message.find(marker); at != std::string::npos) {
                std::string rest = e.message.substr(at + marker.size());
                out.push_back(rest.substr(0, rest.find(',')));
            }
        return out;
    }
    // A member rather than a local of Open, because the page keeps pointing at it after Open
    // returns.
    ProcedurePreload preload;
    std::vector<std::string> opened;
};

}  // namespace

TEST_F(LaunchPageTest, FirstLaunchWaitsForPlayBeforeAnyServiceStarts) {
    LaunchPage* page = Open();
    ASSERT_NE(page, nullptr);
    // Shows that the page took the pointer given to Open, so the Agreed checks below look at the
    // right object.
    EXPECT_EQ(page->PreloadProcedure(), &preload);
    EXPECT_TRUE(Shown(page, "FirstLaunch"));
    EXPECT_FALSE(Shown(page, "Process"));
    EXPECT_EQ(eng::PlayerPrefs::GetString(LaunchPage::ActivateVersionKey), eng::AppInfo::version());
    EXPECT_FALSE(eng::PlayerPrefs::GetString(LaunchPage::ActivateDateKey).empty());
    EXPECT_EQ(eng::PlayerPrefs::GetInt(LaunchPage::LaunchInterstitialKey), 1);
    EXPECT_GT(GameUtil::GetCreateAccountTime(), 0);

    // Ten seconds, well over twice the length of the bar, so a bar running without consent would
    // have finished by now.
    RunFrames(10 * 60, kFrame);
    EXPECT_FALSE(page->LoadingBegun());
    EXPECT_EQ(page->Progress(), 0.0f);
    EXPECT_FALSE(preload.Agreed());
    EXPECT_FALSE(eng::java::KelboSdk::Snapshot().privacyAccepted);
    EXPECT_TRUE(eng::Permission::Requests().empty());
    EXPECT_FALSE(eng::CrashReporter::IsStarted());
    EXPECT_FALSE(DravoTuCache::Instance().IsInitiated());
    EXPECT_FALSE(GameEntry::Setting()->GetBool(LaunchPage::EulaKey, false));
    // The whole list is compared, so a click or loading event recorded too early fails the test as
    // well.
    EXPECT_EQ(LoginEvents(), (std::vector<std::string>{"OnEnterLoginScene", "LoginViewShowEnterButton"}));
}

TEST_F(LaunchPageTest, PlayStartsTheServicesOnceAndTheBarFinishesAfterFourSeconds) {
    int applicationStarts = 0;
    // Kept in a variable because the same delegate is needed again to remove the listener.
    EventManager::EventDelegate onStart(this, "starts", [&](const EventArgs&) { ++applicationStarts; });
    EventManager::Instance().AddEventListener(Constant::Event::ApplicationStart, onStart);

    LaunchPage* page = Open();
    ASSERT_NE(page, nullptr);
    PlayButton(page)->Press();
    PlayButton(page)->Press();  // a second tap before the panel is gone starts nothing again
    // Calls the handler directly, so the page's own guard is tested even if the hidden button
    // would swallow a press.
    page->OnPlayButton();
    EXPECT_FALSE(Shown(page, "FirstLaunch"));
    EXPECT_TRUE(Shown(page, "Process"));
    EXPECT_TRUE(page->IsLaunching());

    EXPECT_TRUE(eng::java::KelboSdk::Snapshot().privacyAccepted);
    // One request that holds all four permissions, in this order. A second start of the services
    // would add a second group.
    EXPECT_EQ(eng::Permission::Requests(),
              (std::vector<std::vector<std::string>>{{"android.permission.WRITE_EXTERNAL_STORAGE",
                                                      "android.permission.READ_EXTERNAL_STORAGE",
                                                      "android.permission.ACCESS_FINE_LOCATION",
                                                      "android.permission.ACCESS_COARSE_LOCATION"}}));
    ASSERT_NE(AdManager::Instance(), nullptr);
    EXPECT_TRUE(AdManager::Instance()->IsInitiated());
    EXPECT_TRUE(DravoTuCache::Instance().IsInitiated());
    EXPECT_TRUE(eng::CrashReporter::IsStarted());
    EXPECT_EQ(LoginEvents(), (std::vector<std::string>{"OnEnterLoginScene", "LoginViewShowEnterButton",
                                                       "LoginViewClickEnterButton", "LoginViewBeginLoading"}));

    // 4 s of game time: the bar is full at 0.99, on the frame at or after 3.96 s.
    RunFrames(int(3.9f * 60), kFrame);
    // 3.9 s is 234 frames, which puts the bar at about 0.975, just short of 0.99.
    EXPECT_FALSE(page->Finished());
    EXPECT_FALSE(preload.Agreed());
    // The services start at the tap, but the consent is stored only when the bar finishes. The
    // quit test below depends on this gap.
    EXPECT_FALSE(GameEntry::Setting()->GetBool(LaunchPage::EulaKey, false));
    // Six more frames make 240. The bar counts as full from frame 238 on, since 3.96 s * 60 is
    // 237.6.
    RunFrames(6, kFrame);
    EXPECT_TRUE(page->Finished());
    EXPECT_FALSE(page->IsLaunching());
    EXPECT_GE(page->Progress(), LaunchPage::FinishedValue);
    EXPECT_TRUE(preload.Agreed());
    EXPECT_EQ(applicationStarts, 1);
    PlayButton(page)->Press();
    RunFrames(60, kFrame);
    EXPECT_EQ(applicationStarts, 1);
    EXPECT_EQ(eng::Permission::Requests().size(), 1u);
    // The listener writes to a local counter, so it is removed before that counter goes out of
    // scope.
    EventManager::Instance().RemoveEventListener(Constant::Event::ApplicationStart, onStart);

    // The consent was saved: the next start skips the agreement and fills the bar at once.
    Restart();
    // The recorded requests outlive the player, so they are cleared to let the count below stand
    // for the second start alone.
    eng::Permission::Reset();
    page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Shown(page, "FirstLaunch"));
    EXPECT_TRUE(Shown(page, "Process"));
    EXPECT_TRUE(page->IsLaunching());
    // Stored consent skips the panel, yet the permissions are requested again on this start.
    EXPECT_EQ(eng::Permission::Requests().size(), 1u);
    RunFrames(int(4.0f * 60) + 1, kFrame);
    EXPECT_TRUE(page->Finished());
}

// Two of the four seconds pass, so consent was given but not yet stored, and the next start has to
// ask again.
TEST_F(LaunchPageTest, AQuitDuringTheBarShowsTheAgreementAgain) {
    LaunchPage* page = Open();
    ASSERT_NE(page, nullptr);
    page->OnPlayButton();
    RunFrames(2 * 60, kFrame);
    ASSERT_TRUE(page->IsLaunching());
    // Plants an old version. The first Open already stored the current one, so without this the
    // last check would pass even if the second start wrote nothing.
    eng::PlayerPrefs::SetString(LaunchPage::ActivateVersionKey, "0.9.0");

    Restart();
    page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Shown(page, "FirstLaunch"));
    EXPECT_FALSE(page->LoadingBegun());
    EXPECT_EQ(eng::PlayerPrefs::GetString(LaunchPage::ActivateVersionKey), eng::AppInfo::version());
}

// Unlike a first launch, which overwrites the activate version, a start with stored consent fills
// it in only when it is empty and leaves "2.3.1" alone.
TEST_F(LaunchPageTest, AReturningPlayerKeepsAnActivateVersionAndGetsOneWhenItIsEmpty) {
    struct Case { const char* stored; const char* expected; };
    for (Case c : {Case{"", LaunchPage::DefaultActivateVersion}, Case{"2.3.1", "2.3.1"}}) {
        GameEntry::Setting()->SetBool(LaunchPage::EulaKey, true);
        eng::PlayerPrefs::SetString(LaunchPage::ActivateVersionKey, c.stored);
        LaunchPage* page = Open();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IsLaunching());
        EXPECT_EQ(eng::PlayerPrefs::GetString(LaunchPage::ActivateVersionKey), c.expected);
        // Closes the page and runs a frame so that the next case opens it anew and runs its setup
        // with the other stored value.
        ui()->CloseUIForm(page->UIForm());
        RunFrames(1);
    }
}

TEST_F(LaunchPageTest, TheLastAgreementPieceMovesToTheSecondLineOnNarrowScreens) {
    // The instance root's canvas is as large as the screen.
    eng::Screen::SetSize(1080, 1920);
    LaunchPage* page = Open();
    ASSERT_NE(page, nullptr);
    auto* line = dynamic_cast<eng::RectTransform*>(Find(page, "FirstLaunch/PolicyTextContainer")->transform());
    eng::GameObject* secondLine = Find(page, "FirstLaunch/PolicyTextContainer_2");
    eng::GameObject* lastPiece = Find(page, "FirstLaunch/PolicyTextContainer/PolicyText_5");
    ASSERT_TRUE(line && secondLine && lastPiece);
    // The line takes its width from its texts, so layout needs to run before the width is read.
    RunFrames(2);
    ASSERT_GT(line->sizeDelta().x, 500.0f);  // sized to its texts
    ASSERT_LT(line->sizeDelta().x, 1080.0f);
    EXPECT_EQ(lastPiece->transform()->parent(), line);

    eng::Screen::SetSize(int(line->sizeDelta().x) - 1, 1600);
    RunFrames(1);
    EXPECT_EQ(lastPiece->transform()->parent(), secondLine->transform());
    // The move goes one way: a screen that is wide enough again does not bring the piece back to
    // the first line.
    eng::Screen::SetSize(1080, 1920);
    RunFrames(2);
    EXPECT_EQ(lastPiece->transform()->parent(), secondLine->transform());
}

TEST_F(LaunchPageTest, AgreementLinksOpenInTheBrowser) {
    LaunchPage* page = Open();
    ASSERT_NE(page, nullptr);
    page->OnEULA();
    page->OnPP();
    auto* privacy = Find(page, "FirstLaunch/PolicyTextContainer/PolicyText_4")->GetComponent<HyperlinkText>();
    ASSERT_NE(privacy, nullptr);
    // Builds the mesh by hand before HrefInfos is read, so the check does not depend on the text
    // having been drawn since Open.
    privacy->GetModifiedMesh();
    ASSERT_EQ(privacy->HrefInfos().size(), 1u);
    privacy->OnHrefClick.Invoke(privacy->HrefInfos()[0].name);
    // The link inside the text and OnPP lead to the same address, hence the repeated last entry.
    EXPECT_EQ(opened, (std::vector<std::string>{
                          std::string(LaunchPage::DefaultPublisherSite) + "/merrowlin/user_agreement.html",
                          std::string(LaunchPage::DefaultPublisherSite) + "/merrowlin/privacy_policy.html",
                          std::string(LaunchPage::DefaultPublisherSite) + "/merrowlin/privacy_policy.html"}));
}

TEST_F(LaunchPageTest, ClosingRecordsTheTimeUsed) {
    LaunchPage* page = Open();
    ASSERT_NE(page, nullptr);
    ui()->CloseUIForm(page->UIForm());
    RunFrames(1);
    const auto events = LoginEvents();
    // Guards the index below, because size() - 2 is unsigned and would wrap around with fewer than
    // two events.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "LoginViewFinishLoading");
    EXPECT_EQ(events.back(), "OnLoginViewHide");
    EXPECT_TRUE(logs->Contains("\"usedTime\""));
}

TEST_F(LaunchPageTest, AnAssetWithoutItsWidgetsIsReportedAndStillLetsThePlayerIn) {
    // Replaces the prefab that SetUp wrote, so it has to come before Open. Only the page component
    // is left, with no children.
    resources.Write("Prefabs/UI/UILaunchPage#10003.prefab",
                    R"({"name": "UILaunchPage", "rectTransform": true,
                        "components": [{"type": "LaunchPage", "loadingTime": 0}]})");
    LaunchPage* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(logs->Contains("LaunchPage: the asset has no progress bar (m_Process)"));
    EXPECT_TRUE(logs->Contains("LaunchPage: the asset has no first-launch panel (firstLaunch)"));
    // There is no button to press in this asset, so the handler is called directly.
    page->OnPlayButton();
    RunFrames(1);
    EXPECT_TRUE(page->Finished());
    // With a loading time of 0, a single frame takes the bar to exactly 1 and the consent is
    // stored in that same frame.
    EXPECT_EQ(page->Progress(), 1.0f);
    EXPECT_TRUE(preload.Agreed());
    EXPECT_TRUE(GameEntry::Setting()->GetBool(LaunchPage::EulaKey, false));
}
