/*
 * Drives the services that talk to the Android host and checks both directions. Messages sent from
 * another thread take effect only when a frame runs, while calls out to the host are read back
 * from the activity's snapshot, after waiting for its UI thread where the work is posted there.
 * The ShellArgs tests need no fixture; two of them work as a pair, one starting this same
 * executable so that the other runs under a chosen command line.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "android/HostActivity.h"
#include "android/JavaClassRegistry.h"
#include "engine/CrashReporter.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/SystemOpener.h"
#include "engine/WallClock.h"
#include "services/AndroidCallHelper.h"
#include "services/AndroidUtil.h"
#include "services/AttributionManager.h"
#include "services/BridgeHelper.h"
#include "services/NativeSample.h"
#include "services/ServicesTypes.h"
#include "services/ShellInterface.h"
#include "services/VibrateManager.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "ServicesFixture.h"

extern char** environ;

using eng::java::HostActivity;
using namespace RKGame;

namespace {

class HostBridges : public test::Services {
protected:
    void SetUp() override {
        Services::SetUp();
        RegisterServiceTypes();
        eng::SystemOpener::Reset();
    }
    void TearDown() override {
        eng::SystemOpener::Reset();
        // The weak-pulse test fixes the clock, and a fixed clock would otherwise carry over into
        // later tests.
        eng::WallClock::UseSystem();
        Services::TearDown();
    }
    /// The launch scene's receiver object, in a scene of that name.
    eng::GameObject* GameMainIn(const std::string& sceneName) {
        eng::Scene* scene = eng::SceneManager::CreateScene(sceneName);
        eng::SceneManager::SetActiveScene(scene);
        // Messages find their receiver by object name, so the object must be called kGameMain.
        // Both components sit on it, and a message for either is sent to that one name.
        auto* go = eng::GameObject::Create(HostReceivers::kGameMain);
        go->AddComponent<BridgeHelper>();
        go->AddComponent<AttributionManager>();
        return go;
    }
    /// Sends from a thread of the host's own, as the activity does.
    static void SendFromHost(const std::string& object, const std::string& method, std::optional<std::string> arg) {
        // The lambda borrows the arguments by reference, so the thread is joined before they go
        // out of scope. Joining also keeps successive sends in the order they were written.
        std::thread([&] { HostActivity::SendMessageToScene(object, method, arg); }).join();
    }
    std::vector<eng::java::VibrationRecord> Pulses() {
        // Vibrations are recorded on the UI thread, so a snapshot taken without this wait could
        // miss the latest pulse.
        HostActivity::WaitForUiThread();
        return HostActivity::Snapshot().vibrations;
    }
};

TEST_F(HostBridges, EveryReceiverHearsTheHostOnTheMainThreadOnly) {
    EventManager::CreateInstance();
    int campaignEvents = 0;
    EventManager::Instance().AddEventListener(
        Constant::Event::OnCampaignChecked,
        EventDelegate(this, "campaign", [&](const EventArgs&) { ++campaignEvents; }));
    GameMainIn("TarnwickScene");
    AndroidCallHelper* helper = AndroidCallHelper::CreateInstance();
    ASSERT_NE(helper, nullptr);

    SendFromHost(HostReceivers::kGameMain, "showRedeemEntrance", std::nullopt);
    // The two calls carry different sources so that their effects can be told apart: snapchat_int
    // must turn up in the tracked record, Facebook Ads in the preferences and the log.
    SendFromHost(HostReceivers::kGameMain, "RecordMediaSource", "snapchat_int");
    SendFromHost(HostReceivers::kGameMain, "SetMediaSource", "Facebook Ads");
    SendFromHost(HostReceivers::kGameMain, "HandlePush", "push_spin");
    SendFromHost(HostReceivers::kCallHelper, "LaunchAdLoadFinish_A2U", "1");
    SendFromHost(HostReceivers::kCallHelper, "LaunchAdShowFinish_A2U", "0");
    EXPECT_FALSE(BridgeHelper::isNonOrganic()) << "nothing runs on the host's thread";
    EXPECT_FALSE(helper->LaunchAdLoadFinish());

    // A single frame delivers all six queued messages.
    RunFrames(1);
    EXPECT_TRUE(BridgeHelper::isNonOrganic());
    EXPECT_EQ(campaignEvents, 1);
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, "track_source");
    EXPECT_EQ(records[0].params.dump(), R"({"media_source":"snapchat_int"})") << "no \"event\" key";
    EXPECT_TRUE(logs->Contains("+++ +++ 2"));
    EXPECT_EQ(eng::PlayerPrefs::GetString(AttributionManager::kAttributionMediaSource), "Facebook Ads");
    EXPECT_TRUE(logs->Contains("AttributionManage_SetMediaSource:Facebook Ads"));
    EXPECT_TRUE(logs->Contains("push - not loading - pushType:push_spin"));
    // Outside the loading scene the push is dealt with at once, so nothing is kept for later.
    EXPECT_TRUE(BridgeHelper::Instance()->pushType.empty());
    EXPECT_TRUE(helper->LaunchAdLoadFinish() && helper->LaunchAdLoadSuccess());
    EXPECT_TRUE(helper->LaunchAdShowFinish());
    // The text "0" marks the show as finished but not successful, whereas "1" above set both load
    // flags.
    EXPECT_FALSE(helper->LaunchAdShowSuccess());
    EXPECT_TRUE(logs->Contains("AndroidCallHelper.LaunchAdShowFinish_A2U() result: 0"));
}

TEST_F(HostBridges, APushWhileLoadingIsKeptAndAMessageForNoObjectIsDropped) {
    GameMainIn("LoadingScene");
    SendFromHost(HostReceivers::kGameMain, "HandlePush", "push_connectword");
    SendFromHost("NoSuchObject", "HandlePush", "push_spin");
    RunFrames(1);
    EXPECT_TRUE(logs->Contains("push - still loading - pushType:push_connectword"));
    // The kept type is still the first one, which shows that the push_spin sent to the unknown
    // object did not reach this component.
    EXPECT_EQ(BridgeHelper::Instance()->pushType, "push_connectword");
    EXPECT_TRUE(logs->Contains("missing object NoSuchObject"));
}

TEST_F(HostBridges, MediaSourcesMatchTheirChannelExactly) {
    AttributionManager* a = GameMainIn("TarnwickScene")->GetComponent<AttributionManager>();
    struct Case {
        const char* source;
        // A pointer to member lets each row name the predicate it tests; the loop calls it through
        // a->*.
        bool (AttributionManager::*predicate)() const;
        bool expected;
    };
    // The comparison is exact: different case or one trailing space makes a known source fail, and
    // an empty source does not match FromApplovin.
    const Case cases[] = {
        {"Facebook Ads", &AttributionManager::FromFB, true},
        {"facebook ads", &AttributionManager::FromFB, false},
        {"applovin_int", &AttributionManager::FromApplovin, true},
        {"snapchat_int", &AttributionManager::FromSnapchat, true},
        {"bytedanceglobal_int", &AttributionManager::FromTT, true},
        {"mintegral_int", &AttributionManager::FromMintegral, true},
        {"plinthads_int", &AttributionManager::FromPlinth3d, true},
        {"googleadwords_int", &AttributionManager::FromGoogle, true},
        {"googleadwords_int ", &AttributionManager::FromGoogle, false},
        {"", &AttributionManager::FromApplovin, false},
    };
    for (const Case& c : cases) {
        a->SetMediaSource(c.source);
        EXPECT_EQ((a->*c.predicate)(), c.expected) << '"' << c.source << '"';
    }
    EXPECT_FALSE(a->UseTestChannel());
}

TEST_F(HostBridges, LaunchAdFlagsFollowTheResultText) {
    struct Case {
        const char* result;
        bool success;
    };
    // Only the text "1" counts as success. The other rows, "true" and the empty text included,
    // still finish but don't succeed.
    for (const Case& c : {Case{"0", false}, Case{"1", true}, Case{"", false}, Case{"true", false}}) {
        // Each row gets a new helper, with a frame run in between, so that flags set by the row
        // before can't decide this one.
        AndroidCallHelper::DestoryInstance();
        RunFrames(1);
        AndroidCallHelper* h = AndroidCallHelper::CreateInstance();
        h->LaunchAdLoadFinish_A2U(c.result);
        EXPECT_TRUE(h->LaunchAdLoadFinish()) << c.result;
        EXPECT_EQ(h->LaunchAdLoadSuccess(), c.success) << c.result;
        // Finishing a load must leave the show flags alone.
        EXPECT_FALSE(h->LaunchAdShowFinish());
    }
}

TEST_F(HostBridges, CallHelperNoticesReachTheActivity) {
    AndroidCallHelper* h = AndroidCallHelper::CreateInstance();
    h->NotifyEnterHomePage_U2A();
    EXPECT_EQ(HostActivity::Snapshot().homePageEnters, 1);
    EXPECT_EQ(h->GetBindName(), "GameMain");
    Consent();
    EXPECT_EQ(h->GetToken().size(), 36u);
}

TEST_F(HostBridges, VibrationRunsGiveTheirPulsesOnFrameTime) {
    VibrateManager* v = VibrateManager::CreateInstance();
    struct Case {
        const char* what;
        std::function<void()> start;
        size_t pulses;
    };
    const Case cases[] = {
        {"PlayOnce", [v] { v->PlayOnce(); }, 1},
        {"PlayVibrate(1.3)", [v] { v->PlayVibrate(1.3f); }, 2},
        {"PlayVibrate(0.1)", [v] { v->PlayVibrate(0.1f); }, 1},
        {"PlayVibrate(2.0)", [v] { v->PlayVibrate(2.0f); }, 3},
    };
    for (const Case& c : cases) {
        // The snapshot gathers pulses over all the cases, so each one counts from its own starting
        // size. After PlayOnce the second case starts at 1, ends at 3 and so gave 2.
        const size_t before = Pulses().size();
        c.start();
        std::vector<int> pulseFrames;
        // The limit of 300 frames is 6 seconds of frame time. A run that never ends then fails the
        // check below instead of hanging the test.
        for (int frame = 0; frame < 300 && v->IsPlaying(); ++frame) {
            // Read after start(), so a pulse given directly by that call is counted in the total
            // but has no entry in pulseFrames. The gap check covers only pulses seen while frames
            // ran.
            const size_t had = Pulses().size();
            RunFrames(1, 0.02f);
            if (Pulses().size() > had) pulseFrames.push_back(frame);
        }
        EXPECT_FALSE(v->IsPlaying()) << c.what;
        auto pulses = Pulses();
        ASSERT_EQ(pulses.size() - before, c.pulses) << c.what;
        // Starts at before, so pulses from earlier cases aren't checked again.
        for (size_t i = before; i < pulses.size(); ++i) {
            EXPECT_EQ(pulses[i].milliseconds, 500);
            EXPECT_EQ(pulses[i].amplitude, 10);
        }
        // 0.52 s apart: 26 frames of 20 ms, and one more for the frame that sees the timer run out.
        for (size_t i = 1; i < pulseFrames.size(); ++i) EXPECT_EQ(pulseFrames[i] - pulseFrames[i - 1], 27) << c.what;
    }

    v->PlayVibrateLoop();
    // 200 frames are 4 seconds, longer than the longest timed run above, and the loop must still
    // be playing.
    RunFrames(200, 0.02f);
    EXPECT_TRUE(v->IsPlaying());
    v->StopVibrate();
    const size_t stopped = Pulses().size();
    // 60 frames are 1.2 seconds, more than two gaps of 0.52 s, so a pulse left over after the stop
    // would show up here.
    RunFrames(60, 0.02f);
    EXPECT_EQ(Pulses().size(), stopped);
}

TEST_F(HostBridges, WeakPulsesKeepFiftyMillisecondsOnTheWallClock) {
    VibrateManager* v = VibrateManager::CreateInstance();
    struct Case {
        int64_t apartMs;
        size_t pulses;
    };
    // The second call is dropped below 50 ms and let through from exactly 50, which the rows for
    // 49 and 50 pin down from both sides.
    for (const Case& c : {Case{30, 1}, Case{60, 2}, Case{50, 2}, Case{49, 1}}) {
        // Moves the start on by 10 seconds for each pulse given so far. The second row starts
        // 10,000 ms after the first row's pulse; from an unchanged start, its first call would
        // come 0 ms after that pulse and be dropped.
        eng::WallClock::SetFixed(1'700'000'000'000 + int64_t(Pulses().size()) * 10'000);
        const size_t before = Pulses().size();
        v->ViberateWeaklyOnce();
        eng::WallClock::Advance(c.apartMs);
        v->ViberateWeaklyOnce();
        auto pulses = Pulses();
        EXPECT_EQ(pulses.size() - before, c.pulses) << c.apartMs << " ms apart";
        EXPECT_EQ(pulses.back().milliseconds, 50);
    }
    // The last weak pulse was given only 49 ms earlier, and the weak call at this same moment was
    // dropped, so the strong pulse isn't held back by that limit.
    v->ViberateStronglyOnce();
    EXPECT_EQ(Pulses().back().milliseconds, 100);
    EXPECT_EQ(Pulses().back().amplitude, 50);
}

TEST_F(HostBridges, NativeCallsRunOnTheUiThread) {
    NativeSample& native = NativeSample::CreateInstance();
    native.showNativeLoading();
    // The loading view is changed on the UI thread, so its state can be read only after the wait.
    // The wait further down covers both the dismissal and the toast.
    HostActivity::WaitForUiThread();
    EXPECT_TRUE(HostActivity::LoadingShown());
    native.dismissNativeLoading();
    native.showNativeToast("Copied");
    HostActivity::WaitForUiThread();
    EXPECT_FALSE(HostActivity::LoadingShown());
    EXPECT_EQ(HostActivity::VisibleToast().value_or(""), "Copied");

    std::string token;
    // With no callback assigned the call must simply do nothing.
    native.loadTokenSuccess("nobody listens");
    native.loadAuthorTokenSucces = [&](const std::string& t) { token = t; };
    native.loadTokenSuccess("tok");
    EXPECT_EQ(token, "tok");
}

TEST_F(HostBridges, BridgeClassCallsAndTheirFailures) {
    HostActivity::SetNotificationsEnabled(false);
    EXPECT_FALSE(AndroidUtil::IsNotificationEnabled());
    HostActivity::SetNotificationsEnabled(true);
    EXPECT_TRUE(AndroidUtil::IsNotificationEnabled());
    AndroidUtil::OpenPushSetting();
    EXPECT_EQ(HostActivity::Snapshot().pushSettingOpens, 1);
    AndroidUtil::setOstrelStatus(true);
    EXPECT_TRUE(AndroidUtil::IsOstrelTurnedOn());
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(eng::PlayerPrefs::GetInt(AndroidUtil::NoticeOpenKey, -1), 1);
    EXPECT_TRUE(logs->Contains("设置奥斯权限： 开"));
    // Confirms a clean start, so the labels collected below come only from the failing calls.
    EXPECT_TRUE(eng::CrashReporter::Reports().empty());

    // A bridge class without its methods: every call fails into the crash reporter.
    auto previous = eng::java::ClassBuilder(eng::java::HostClasses::kBridge).Register();
    // Notifications were switched on above, so false here comes from the failed call and not from
    // the setting.
    EXPECT_FALSE(AndroidUtil::IsNotificationEnabled());
    EXPECT_FALSE(AndroidUtil::IsOstrelTurnedOn());
    AndroidUtil::OpenPushSetting();
    AndroidUtil::setOstrelStatus(false);
    // Puts the working class back before the checks, so that it is restored even when one of them
    // fails.
    eng::java::JavaClassRegistry::Restore(eng::java::HostClasses::kBridge, previous);
    std::vector<std::string> labels;
    for (auto& r : eng::CrashReporter::Reports()) labels.push_back(r.label);
    // Reports keep the order of the calls. The labels are compared letter for letter, and the last
    // one also carries the argument.
    EXPECT_EQ(labels, (std::vector<std::string>{"AndroidUtil.IsNotificationEnabled", "AndroidUtil.IsOstrelTurnedOn",
                                                "AndroidUtil.OpenPushSetting", "AndroidUtil.setOtsrelStatus(False)"}));
    EXPECT_EQ(eng::PlayerPrefs::GetInt(AndroidUtil::NoticeOpenKey, -1), 0) << "stored after a failed call too";
    EXPECT_TRUE(logs->Contains("打开推送权限系统设置"));
    EXPECT_TRUE(logs->Contains("设置奥斯权限： 关"));
    // Clears the four expected reports so that they don't outlive this test.
    eng::CrashReporter::Reset();
}

TEST_F(HostBridges, TheAppDetailsPageGoesThroughTheActivityToTheDesktop) {
    AndroidUtil::OpenSystemAppSetting();
    auto snap = HostActivity::Snapshot();
    ASSERT_EQ(snap.startedActivities.size(), 1u);
    const auto& intent = snap.startedActivities[0];
    EXPECT_EQ(intent.action, "android.settings.SETTINGS");
    EXPECT_EQ(intent.data, "package:com.tarnwick.test");
    EXPECT_EQ(intent.component, "com.android.settings/com.android.settings.applications.InstalledAppDetails");
    EXPECT_EQ(intent.categories, (std::vector<std::string>{"android.intent.category.DEFAULT"}));
    EXPECT_EQ(intent.flags, 0x10000000);
    EXPECT_EQ(snap.systemPagesOpened, (std::vector<std::string>{HostActivity::AppDetailsAddress()}));
    // The address must pass through both layers unchanged: the activity notes the page, and the
    // opener receives the same text.
    EXPECT_EQ(eng::SystemOpener::Opened(), snap.systemPagesOpened) << "recorded, not opened, in tests";
}

TEST(ShellArgs, OptionsAfterTheMethodName) {
    using Args = std::map<std::string, std::string>;
    struct Case {
        std::vector<std::string> args;
        Args expected;
    };
    // Only options after the method name count, so --early=1 is dropped, as are words without two
    // leading dashes. The split is at the first equals sign, which turns --a=b=c into a and b=c,
    // and --=v into an empty key. An option without a value becomes "true", a repeated one keeps
    // its last value, and without the method name the result is empty.
    const Case cases[] = {
        {{"-batchmode", "ShellInterface.Build", "--out=dir", "--dev"}, {{"out", "dir"}, {"dev", "true"}}},
        {{"--early=1", "-x", "ShellInterface.Build", "plain", "--a=b=c", "-s", "--=v"}, {{"a", "b=c"}, {"", "v"}}},
        {{"--out=dir", "--dev"}, {}},
        {{"ShellInterface.Build", "--dev", "--dev=no"}, {{"dev", "no"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ShellInterface::GetArgs("ShellInterface.Build", c.args), c.expected);
}

// Run by the next test in a child process with its own command line.
TEST(ShellArgs, ChildPrintsItsBuildOptions) {
    // The variable is set by the parent test; in an ordinary run it is absent and the test skips
    // itself.
    const char* out = std::getenv("TW_SHELL_ARGS_OUT");
    if (!out) GTEST_SKIP() << "runs only as the child of ReadsTheRealCommandLine";
    std::ofstream file(out);
    for (const auto& [k, v] : ShellInterface::GetArgs("ShellInterface.Build")) file << k << '=' << v << '\n';
}

TEST(ShellArgs, ReadsTheRealCommandLine) {
    test::TempDir dir;
    const std::string outFile = (dir.path() / "args.txt").string();
    const std::string self = ShellInterface::CommandLine().at(0);
    // The filter stands before the method name, so the child's test runner sees it but GetArgs
    // leaves it out of the result.
    std::vector<std::string> argv = {self,         "--gtest_filter=ShellArgs.ChildPrintsItsBuildOptions",
                                     "-batchmode", "ShellInterface.Build",
                                     "--out=dir",  "--dev"};
    std::vector<char*> raw;
    // These pointers lead into the strings of argv, which must not change or go away before the
    // spawn. The list has to end with a null pointer.
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    std::vector<std::string> env = {"TW_SHELL_ARGS_OUT=" + outFile};
    // The child also gets the parent's whole environment. Pointers are taken only after this loop,
    // because growing the vector may move its strings.
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> rawEnv;
    for (auto& e : env) rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number directly, with 0 for success. Starting /proc/self/exe
    // runs this same binary whatever argv[0] says.
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, raw.data(), rawEnv.data()), 0);
    int status = 0;
    // Waiting for the child to end also makes sure its output file is complete before it is read.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(outFile);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // A skipped child would exit with 0 too, so the file's content is the real proof. The lines
    // come out sorted by key, dev before out, because the options are held in a map.
    EXPECT_EQ(lines, (std::vector<std::string>{"dev=true", "out=dir"}));
}

}  // namespace
