// The game started headless from its launch scene on a fresh user folder, as a player sees it.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameBoot.h"
#include "ads/AdModuleManager.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "data/PlatformPrefs.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "framework/LocalizationComponent.h"
#include "framework/Procedure.h"
#include "framework/SettingComponent.h"
#include "framework/UIComponent.h"
#include "framework/UIForm.h"
#include "platform/android/Kelbo.h"
#include "services/Dravo.h"
#include "game/App.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "game/MainController.h"
#include "shell/PrefabPoolManager.h"
#include "game/ProcedureChangeScene.h"
#include "game/ProcedureLaunch.h"
#include "game/ProcedurePreload.h"
#include "game/ProcedureTarnwick.h"
#include "support/Headless.h"
#include "game/LaunchPage.h"
#include "ui/UIComponentExtend.h"
#include "screens/UIFloatForm.h"
#include "screens/UIMainForm.h"
#include "world/GameManager.h"

namespace RKGame {
namespace {

// Boots the whole game without a display and steps it at 45 frames a second from the launch scene
// through preload and scene change into play. A test boots on the fixture's user folder, waits
// with RunUntil for a state within a frame limit, and then reads the procedures, the event bus,
// the settings and the log. Booting twice in one test shows what was really saved. Page and
// Current look their object up on each call, because pages and procedures come and go during a
// run.
constexpr float kDt = 1.0f / 45.0f;

// Binary mode keeps line ends as they were written, which matters for the log check that contains
// them. A missing file gives an empty string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Every value posted on the bus under the watched ids, in order.
class BusRecorder {
public:
    // Subscribes to the bus that exists at this moment, so a recorder is made after Boot; events
    // posted earlier are not in the list.
    explicit BusRecorder(std::vector<int> ids) : ids_(std::move(ids)) {
        for (int id : ids_) EventManager::Instance().AddEventListener(id, Delegate(id));
    }
    // Passes a newly built delegate for each id. Lambdas cannot be compared, so the match rests on
    // the same owner and name as at subscription.
    ~BusRecorder() {
        for (int id : ids_) EventManager::Instance().RemoveEventListener(id, Delegate(id));
    }
    struct Entry {
        int id;
        EventArgs args;
    };
    std::vector<Entry> entries;

    // Events without arguments are skipped. The cast needs an exact float: an int or a double in
    // the first place throws instead of being converted.
    std::vector<float> Floats(int id) const {
        std::vector<float> out;
        for (auto& e : entries)
            if (e.id == id && !e.args.empty()) out.push_back(std::any_cast<float>(e.args[0]));
        return out;
    }
    // The same rule for int: a value of another type throws.
    std::vector<int> Ints(int id) const {
        std::vector<int> out;
        for (auto& e : entries)
            if (e.id == id && !e.args.empty()) out.push_back(std::any_cast<int>(e.args[0]));
        return out;
    }
    std::vector<int> Order() const {
        std::vector<int> out;
        for (auto& e : entries) out.push_back(e.id);
        return out;
    }

private:
    // The id serves as the name, so the subscriptions of one recorder stay distinct from each
    // other.
    EventManager::EventDelegate Delegate(int id) {
        return EventManager::EventDelegate(this, std::to_string(id), [this, id](const EventArgs& a) { On(id, a); });
    }
    // Copies the arguments, so that entries can be read long after the post has returned.
    void On(int id, const EventArgs& args) { entries.push_back({id, args}); }
    std::vector<int> ids_;
};

class StartupTest : public test::GameBoot {
protected:
    // Null both when there is no procedure component yet and when another procedure is running, so
    // the result works directly as a condition to wait on.
    template <class P>
    static P* Current() {
        auto* procedures = GameEntry::Procedure();
        return procedures ? dynamic_cast<P*>(procedures->CurrentProcedure()) : nullptr;
    }

    // Null before the page opens and again after it has closed; the tests use it for both.
    static LaunchPage* Page() {
        gf::UIComponent* ui = GameEntry::UI();
        gf::UIForm* form = ui ? ui->GetUIForm("Assets/GameMain/Resources/Prefabs/UI/UILaunchPage#10003.prefab") : nullptr;
        return form ? dynamic_cast<LaunchPage*>(form->Logic()) : nullptr;
    }

    static eng::GameObject* PageChild(const char* path) {
        LaunchPage* page = Page();
        eng::Transform* t = page ? page->transform()->Find(path) : nullptr;
        return t ? t->gameObject() : nullptr;
    }

    /// Taps the middle of an interface object, through the event system.
    void TapOn(eng::GameObject* go) {
        auto* rect = dynamic_cast<eng::RectTransform*>(go->transform());
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on
        // without the tap and fails at its next check.
        ASSERT_NE(rect, nullptr);
        eng::Vector3 c[4];
        rect->GetWorldCorners(c);
        // Corners 0 and 2 lie opposite each other, so their mean is the centre: (100, 200) and
        // (300, 260) give (200, 230). World coordinates are passed as the screen position, so the
        // canvas has to be one where the two agree.
        Tap({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
    }

    // 900 frames are 20 seconds of game time, enough for the loading and the four-second bar.
    bool RunUntilPlaying(int maxFrames = 900) {
        return RunUntil([] { return Current<ProcedureTarnwick>() != nullptr; }, maxFrames, kDt);
    }
};

TEST_F(StartupTest, FirstLaunchAgreesAndPlays) {
    Boot();
    BusRecorder bus({Constant::Event::LoadingProcess, Constant::Event::SceneChangeUpdate,
                     Constant::Event::SceneLoadedSuccess, Constant::Event::SceneChangeSuccess,
                     Constant::Event::UGUIFormOpen});
    ASSERT_TRUE(RunUntil([] { return Current<ProcedurePreload>() != nullptr; }, 5, kDt));
    EXPECT_TRUE(logs->Contains("Init language settings complete"));
    EXPECT_TRUE(logs->Contains("Init sound settings complete."));
    // The entry object filled the registry from the launch scene.
    const std::vector<const void*> registry = {
        GameEntry::Base(), GameEntry::Config(), GameEntry::DataNode(), GameEntry::DataTable(), GameEntry::Debugger(),
        GameEntry::Download(), GameEntry::Entity(), GameEntry::Event(), GameEntry::Fsm(), GameEntry::Localization(),
        GameEntry::Network(), GameEntry::ObjectPool(), GameEntry::Procedure(), GameEntry::Resource(),
        GameEntry::Scene(), GameEntry::Setting(), GameEntry::Sound(), GameEntry::UI(), GameEntry::WebRequest(),
        GameEntry::FileSystem(), GameEntry::BuiltinData()};
    // The pointers have unrelated types and are compared as plain addresses; the index in the
    // message tells which one is missing.
    for (size_t i = 0; i < registry.size(); ++i) EXPECT_NE(registry[i], nullptr) << "registry entry " << i;
    ASSERT_NE(GameEntry::BuiltinData()->GetBuildInfo(), nullptr);
    // Holds as long as the preload is the current procedure; it is last used before the tap.
    ProcedurePreload* preload = Current<ProcedurePreload>();

    // Everything loads while the agreement waits for the player.
    ASSERT_TRUE(RunUntil([&] {
        auto* panel = PageChild("FirstLaunch");
        return panel && panel->activeSelf() && preload->LoadedFlags().at(ProcedurePreload::PreloadKey);
    }, 300, kDt));
    const auto& flags = preload->LoadedFlags();
    // The exact count catches an entry that was dropped as well as one that was added: 1 + 13 + 1
    // + 1 + 1.
    EXPECT_EQ(flags.size(), 17u);  // configuration, 13 tables, dictionary, asset table, preload
    for (const auto& [key, loaded] : flags) EXPECT_TRUE(loaded) << key;
    EXPECT_TRUE(flags.count("Assets/GameMain/Resources/Configs/GlobalConfig.csv"));
    EXPECT_TRUE(flags.count("Assets/GameMain/Resources/DataTables/Skin.bytes"));
    // The dictionary's key depends on the language in use, so it is put together from the current
    // setting instead of being fixed.
    EXPECT_TRUE(flags.count(
        "Assets/GameMain/Resources/Localization/uiText_" +
        std::string(gf::LanguageName(GameEntry::Localization()->GetLanguage())) + ".csv"));
    EXPECT_TRUE(flags.count("AssetTable.AssetTable"));
    EXPECT_TRUE(preload->IsInitProxy());
    EXPECT_NE(ProxyManager::UserProxy(), nullptr);
    EXPECT_TRUE(AdModuleManager::Instance().IsInited());
    ASSERT_FALSE(preload->PreloadList().empty());
    EXPECT_EQ(preload->PreloadList().back().AssetId, ProcedurePreload::MainFormAssetId);
    EXPECT_EQ(preload->PreloadedCount(), int(preload->PreloadList().size()));
    const std::vector<float> progress = bus.Floats(Constant::Event::LoadingProcess);
    ASSERT_FALSE(progress.empty());
    // The reported progress may stand still but never goes back, and it has to end at 1.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_NEAR(progress.back(), 1.0f, 1e-4f);

    // Nothing moves on before the play button.
    RunFrames(45, kDt);
    // 45 frames are one second. Loading is complete by then, so only the missing consent holds the
    // procedure.
    EXPECT_EQ(Current<ProcedurePreload>(), preload);
    EXPECT_FALSE(Page()->LoadingBegun());

    eng::GameObject* play = PageChild("FirstLaunch/PlayButton");
    ASSERT_NE(play, nullptr);
    // Goes through the event system, so a panel that covers the button would make this fail where
    // a direct call would not.
    TapOn(play);
    ASSERT_TRUE(Page() && Page()->LoadingBegun());
    const float tapped = eng::Time::time();
    ASSERT_TRUE(RunUntilPlaying());
    // 3.9 and not 4, because the bar already counts as full at 0.99, which is 3.96 s.
    EXPECT_GE(eng::Time::time() - tapped, 3.9f);  // the bar's 4 s
    EXPECT_TRUE(GameEntry::Setting()->GetBool("EULA"));

    EXPECT_EQ(bus.Floats(Constant::Event::SceneChangeUpdate).front(), 0.0f);
    // Comparing the whole list also shows that the scene was loaded and changed to exactly once.
    EXPECT_EQ(bus.Ints(Constant::Event::SceneLoadedSuccess), std::vector<int>{0});
    EXPECT_EQ(bus.Ints(Constant::Event::SceneChangeSuccess), std::vector<int>{1});
    EXPECT_EQ(MainController::CurSceneType(), SceneType::TarnwickScene);

    gf::UIComponent* ui = GameEntry::UI();
    // The forms do not have to be there in the first frame of play, so up to ten frames are
    // allowed.
    ASSERT_TRUE(RunUntil([&] {
        return UIComponentExtend::HasUIForm(ui, UIFormType::UIMainForm) &&
               UIComponentExtend::HasUIForm(ui, UIFormType::UIFloat) &&
               UIComponentExtend::HasUIForm(ui, UIFormType::UINormalGuide);
    }, 10, kDt));
    RunFrames(2, kDt);  // the framework's open events arrive a frame later
    std::vector<int> opened;
    // The ids arrive as UIFormType values and are cast to int, so that a failure prints the
    // numbers.
    for (auto& e : bus.entries)
        if (e.id == Constant::Event::UGUIFormOpen) opened.push_back(static_cast<int>(std::any_cast<UIFormType>(e.args[0])));
    EXPECT_EQ(opened, (std::vector<int>{10003, 10000, 10997, 10007}));  // the launch page first
    EXPECT_EQ(Page(), nullptr);  // closed as the preload left
    EXPECT_EQ(eng::GameObject::Find("LaunchCanvas"), nullptr);
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_NE(GameManager::Instance()->mainform.get(), nullptr);
    EXPECT_NE(GameManager::Instance()->floatForm.get(), nullptr);
    // Covers the log of the whole run, not just its end, and prints the text of any error found.
    for (const auto& e : logs->entries())
        EXPECT_NE(e.type, eng::LogType::Error) << e.message;
}

// Both halves use one user folder. The first run gives consent and quits; the second has to find
// that consent and start a log of its own.
TEST_F(StartupTest, ReturningPlayerSkipsTheAgreementAndTheLogRotates) {
    Boot();
    // The button is looked up first; once it is found, its parent panel exists too and can be
    // dereferenced.
    ASSERT_TRUE(RunUntil([] { return PageChild("FirstLaunch/PlayButton") && PageChild("FirstLaunch")->activeSelf(); },
                         300, kDt));
    TapOn(PageChild("FirstLaunch/PlayButton"));
    ASSERT_TRUE(RunUntilPlaying());
    eng::Debug::Log("first run marker");
    // Ends the first run the regular way before the second boot takes over the folder.
    player->Quit();

    Boot();
    eng::Debug::Log("second run marker");
    ASSERT_TRUE(RunUntil([] { return Page() != nullptr; }, 300, kDt));
    EXPECT_FALSE(PageChild("FirstLaunch")->activeSelf());
    // Loading begins without a tap, since the consent comes from the settings.
    EXPECT_TRUE(Page()->LoadingBegun());
    const float opened = eng::Time::time();
    ASSERT_TRUE(RunUntilPlaying());
    // Stored consent saves the tap but not the wait: the bar takes its four seconds here too.
    EXPECT_GE(eng::Time::time() - opened, 3.9f);
    // The second run's procedures come from the reference pool; its records are its own.
    ASSERT_NE(ProxyManager::UserProxy(), nullptr);
    EXPECT_GE(ProxyManager::UserProxy()->Level(), 1);

    const std::string previous = ReadFile(userDir.path() / "previous.log");
    const std::string current = ReadFile(userDir.path() / "current.log");
    // The pattern begins after the time stamp, which differs from run to run, and covers the
    // level, the text and the stack trace line.
    EXPECT_NE(previous.find("][Log] first run marker\n<Empty StackTrace>\n"), std::string::npos);
    EXPECT_EQ(previous.find("second run marker"), std::string::npos);
    EXPECT_NE(current.find("second run marker"), std::string::npos);
    // Each marker is looked for in both files, so appending to one log or copying it without
    // starting afresh would fail.
    EXPECT_EQ(current.find("first run marker"), std::string::npos);
}

// Arabic is a language the game does not offer: it falls back to English, and the stored value is
// rewritten to match. Japanese is taken as it is and stays stored.
TEST_F(StartupTest, LanguageFromTheSettingsStore) {
    struct Case {
        const char* stored;
        gf::Language expected;
        const char* storedAfter;
    };
    for (const Case& c : {Case{"Arabic", gf::Language::English, "English"},
                          Case{"Japanese", gf::Language::Japanese, "Japanese"}}) {
        Boot();
        // One frame is run before the setting component is used.
        RunFrames(1, kDt);
        GameEntry::Setting()->SetString("Setting.Language", c.stored);
        // The second Boot starts a new player that reads the store from the user folder, so the
        // value has to be written out first.
        GameEntry::Setting()->Save();
        Boot();
        ASSERT_TRUE(RunUntil([] { return Current<ProcedurePreload>() != nullptr; }, 5, kDt));
        EXPECT_EQ(GameEntry::Localization()->GetLanguage(), c.expected) << c.stored;
        EXPECT_EQ(GameEntry::Setting()->GetString("Setting.Language"), c.storedAfter) << c.stored;
    }
}

// Pools marked for preloading (more than one instance, or resident) load first, in list order, then
// asset 10000. An id the asset table does not know fails its preload instead of holding the page.
TEST_F(StartupTest, MarkedPoolsPreloadAndAnUnknownIdCountsAsFailed) {
    // The lists have to be changed between Boot and the start of the preload procedure, which
    // builds its own list from them.
    Boot();
    PrefabPoolManager* pools = PrefabPoolManager::Instance();
    ASSERT_NE(pools, nullptr);
    struct Entry {
        int id, count;
        bool resident;
    };
    // Only the probes: the packaged list is the game's content.
    pools->PoolKeys.clear();
    pools->PoolValues.clear();
    pools->PoolInfo.clear();
    // 10997 is marked by its count of 2 and 10000 by being resident. 10007 has one instance and is
    // not resident, so it is left out. 99999 is marked by its count but is not in the asset table.
    for (const Entry& e : {Entry{10997, 2, false}, Entry{10007, 1, false}, Entry{99999, 3, false},
                           Entry{10000, 1, true}}) {
        PrefabPool pool;
        pool.AssetId = e.id;
        pool.Count = e.count;
        pool.Resident = e.resident;
        // The three lists run in parallel, so each probe adds one element to all of them.
        pools->PoolKeys.push_back(e.id);
        pools->PoolValues.push_back(pool);
        pools->PoolInfo.push_back("probe");
    }
    ASSERT_TRUE(RunUntil([] { return Current<ProcedurePreload>() != nullptr; }, 5, kDt));
    ProcedurePreload* preload = Current<ProcedurePreload>();
    ASSERT_TRUE(RunUntil([&] { return preload->LoadedFlags().at(ProcedurePreload::PreloadKey); }, 300, kDt));
    std::vector<int> ids;
    for (const PreloadData& d : preload->PreloadList()) ids.push_back(d.AssetId);
    // 10000 comes twice: once as the resident pool and once as the main form that closes every
    // preload list.
    EXPECT_EQ(ids, (std::vector<int>{10997, 99999, 10000, 10000}));
    // The failed asset is counted with the others. If it were not, the count would stop at 3 and
    // the progress below could not reach 1.
    EXPECT_EQ(preload->PreloadedCount(), 4);
    EXPECT_TRUE(logs->Contains("Preload of asset 99999 failed"));
    EXPECT_NEAR(preload->Process(), 1.0f, 1e-4f);
}

TEST_F(StartupTest, RefusedSceneLoadReportsAFailureAndSwitchWaits) {
    Boot();
    RunFrames(1, kDt);
    // Set before the page opens, so the page finds the consent and starts loading without a tap.
    GameEntry::Setting()->SetBool("EULA", true);
    ASSERT_TRUE(RunUntilPlaying());

    // The game scene is loaded already: a second change to it is refused, with the reason.
    gf::ProcedureOwner* machine = GameEntry::Procedure()->Machine();
    // Enters the change procedure straight from play, with the target scene still loaded, which is
    // what makes the load fail.
    machine->ChangeState<ProcedureChangeScene>();
    EXPECT_TRUE(logs->Contains("Load scene 'Assets/GameMain/Scenes/TarnwickScene.plinth' failure, error message"));
    auto* change = Current<ProcedureChangeScene>();
    ASSERT_NE(change, nullptr);
    // A change is still pending as far as the procedure knows, so this request is only answered
    // with a log line.
    change->SwitchScene("Scene.TarnwickScene", false);
    EXPECT_TRUE(logs->Contains("changing scene ,please wait..."));
    RunFrames(5, kDt);
    // The failure is reported but does not move the machine on: five frames later the same
    // procedure is current.
    EXPECT_EQ(Current<ProcedureChangeScene>(), change);
}

// Each step first removes the saved key or takes the send count, so that a change afterwards can
// come only from the step under test.
TEST_F(StartupTest, PauseResumeAndQuitOfTheLifecycleHub) {
    Boot();
    RunFrames(1, kDt);
    GameEntry::Setting()->SetBool("EULA", true);  // the SDK keeps usage records only after consent
    ASSERT_TRUE(RunUntil([] { return Page() && Page()->LoadingBegun(); }, 300, kDt));
    ASSERT_NE(MainController::Main(), nullptr);
    gf::ProcedureBase* procedure = GameEntry::Procedure()->CurrentProcedure();
    // The count keeps growing, so the checks compare it with a value taken just before and not
    // with a fixed number.
    const auto sentBefore = eng::java::KelboSdk::Snapshot().sentRecords;
    // Gives the pause something to send; with nothing recorded, the count might not move.
    Dravo::Instance().usage.record("path_tarnwick", Dictionary{});
    // Without this, a key left from earlier would make the check after the pause pass with nothing
    // saved.
    eng::PlayerPrefs::DeleteKey(PlatformPrefs::PrefKey);

    // Pausing saves the play record and the image index and sends the usage records.
    player->Pause(true);
    // The records are sent in the background, so the count is read only after the sends have
    // ended.
    eng::java::KelboSdk::WaitForSends();
    EXPECT_TRUE(logs->Contains("锁屏!!!"));
    EXPECT_TRUE(logs->Contains("SaveCachedImages"));
    EXPECT_TRUE(eng::PlayerPrefs::HasKey(PlatformPrefs::PrefKey));
    EXPECT_GT(eng::java::KelboSdk::Snapshot().sentRecords, sentBefore);

    // Resuming sends again and saves nothing; neither touches the procedures.
    logs->Clear();
    // Deleted again, this time to show that resuming does not write it back.
    eng::PlayerPrefs::DeleteKey(PlatformPrefs::PrefKey);
    Dravo::Instance().usage.record("path_tarnwick", Dictionary{});
    const auto sentAtPause = eng::java::KelboSdk::Snapshot().sentRecords;
    player->Pause(false);
    eng::java::KelboSdk::WaitForSends();
    EXPECT_TRUE(logs->Contains("解锁!!!"));
    EXPECT_FALSE(logs->Contains("SaveCachedImages"));
    EXPECT_FALSE(eng::PlayerPrefs::HasKey(PlatformPrefs::PrefKey));
    EXPECT_GT(eng::java::KelboSdk::Snapshot().sentRecords, sentAtPause);
    // The same object as before the pause, so neither call changed or restarted the procedure.
    EXPECT_EQ(GameEntry::Procedure()->CurrentProcedure(), procedure);

    // Quitting closes the play period and saves the record.
    player->Quit();
    EXPECT_TRUE(logs->Contains("OnApplicationQuit"));
    // The key was still absent after the resume, so its presence now shows that quitting wrote it.
    EXPECT_TRUE(eng::PlayerPrefs::HasKey(PlatformPrefs::PrefKey));
}

}  // namespace
}  // namespace RKGame
