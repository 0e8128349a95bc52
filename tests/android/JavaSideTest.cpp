/*
 * Checks the simulated SDK and the host activity by making the Java calls an app would make and
 * reading the outcome from C++. The SDK tests put settings into the user folder, give consent and
 * then look at the token, the usage records or the test parameters. Consent belongs to one launch:
 * after a restart or a renewal the token is empty until consent is given again. The host tests
 * look at the state that activity calls leave behind and at a message sent into the scene. Work
 * handed to another thread has to be waited for before its result is read.
 */
#include <fstream>

#include "android/AndroidJava.h"
#include "android/HostActivity.h"
#include "android/Kelbo.h"
#include "engine/GameObject.h"
#include "JavaFixture.h"

using namespace eng;
using eng::java::HostActivity;
using eng::java::KelboClasses;
using eng::java::KelboSdk;

namespace {

class Sdk : public test::JavaSide {
protected:
    // The order matters: the second call starts nothing unless the policy state has been set to
    // true before it.
    void Consent() {
        AndroidJavaClass(KelboClasses::kKelbo).CallStatic("setPrivacyPolicyState", true);
        AndroidJavaClass(KelboClasses::kKelboExt).CallStatic("initAfterPrivacyPolicyAccepted");
    }
    std::string Token() { return AndroidJavaClass(KelboClasses::kCore).CallStatic<std::string>("getToken"); }
    // Walks to the module anew on each call, so no Java object is kept across a restart.
    AndroidJavaObject Usage() {
        return AndroidJavaClass(KelboClasses::kCore)
            .CallStatic<AndroidJavaObject>("modules")
            .CallStatic<AndroidJavaObject>("usage");
    }
    std::vector<std::string> UsageLines() {
        std::vector<std::string> lines;
        // If the file does not exist, the stream fails to open, the loop ends at once and the
        // result is empty. The check before consent relies on this.
        std::ifstream in(KelboSdk::UsageFile());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(Sdk, TokenOnlyAfterConsentFromTheDeviceSettings) {
    // The Java side is already running when this is written, so the values can only be read later,
    // on the way to the token below.
    userDir.Write("device.json", R"({"kelboToken": "tok-123", "channelCode": "store7"})");
    AndroidJavaClass(KelboClasses::kKelboExt).CallStatic("initAfterPrivacyPolicyAccepted");
    EXPECT_EQ(Token(), "") << "no start before the privacy policy is accepted";
    EXPECT_TRUE(logs->Contains("privacy policy was accepted"));

    Consent();
    EXPECT_EQ(Token(), "tok-123");
    EXPECT_EQ(AndroidJavaObject(KelboClasses::kKelbo).CallStatic<std::string>("getChannelCode"), "store7");
}

TEST_F(Sdk, GeneratedTokenIsKeptAcrossLaunches) {
    Consent();
    std::string first = Token();
    EXPECT_EQ(first.size(), 36u);
    Relaunch();
    // The token file is still there, but a new launch has no consent yet, so nothing is handed
    // out.
    EXPECT_EQ(Token(), "");
    Consent();
    // The second consent finds the stored token again instead of making a new one.
    EXPECT_EQ(Token(), first);
    // This test writes no device.json, so the channel has its default.
    EXPECT_EQ(AndroidJavaObject(KelboClasses::kKelbo).CallStatic<std::string>("getChannelCode"), "official");
}

TEST_F(Sdk, TheTokenFileIsReadableByTheOwnerOnly) {
    namespace fs = std::filesystem;
    const fs::path file = userDir.path() / "kelbo_token";
    // True if group or others hold any permission at all, not only reading. With octal modes, 0644
    // & 0077 gives 0044, so true; 0600 & 0077 gives 0, so false.
    auto othersMayRead = [&] {
        return (fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none;
    };
    Consent();
    const std::string first = Token();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(othersMayRead());
    // A token left world-readable by an earlier build is kept and tightened.
    fs::permissions(file,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // The file now has mode 0644. The next start must narrow the mode and keep the content, or the
    // user would get a new token.
    Relaunch();
    Consent();
    EXPECT_EQ(Token(), first);
    EXPECT_FALSE(othersMayRead());
}

TEST_F(Sdk, UsageRecordsAreWrittenOnSendAfterConsent) {
    AndroidJavaObject params("java.util.HashMap");
    params.Call("put", "level", "3");
    Usage().Call("record", "path_main", params);
    Usage().Call("send");
    // Without this wait the file could look empty merely because the send had not finished.
    KelboSdk::WaitForSends();
    EXPECT_TRUE(UsageLines().empty()) << "nothing leaves before consent";
    // A send before consent keeps the record instead of dropping it, so it is still pending.
    EXPECT_EQ(KelboSdk::Snapshot().pendingRecords, 1u);

    Consent();
    Usage().Call("record", "path_level", AndroidJavaObject("java.util.HashMap"));
    // This send writes both records, the one held back and the new one, in the order they were
    // recorded.
    Usage().Call("send");
    KelboSdk::WaitForSends();
    auto lines = UsageLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"path":"path_main","params":{"level":"3"}})");
    EXPECT_EQ(lines[1], R"({"path":"path_level","params":{}})");
    auto snap = KelboSdk::Snapshot();
    EXPECT_EQ(snap.pendingRecords, 0u);
    EXPECT_EQ(snap.sentRecords, 2u);
}

TEST_F(Sdk, ARenewedJavaSideForgetsItsStateAsAFreshStartAndKeepsItsThreads) {
    userDir.Write("device.json", R"({"kelboToken": "tok-1"})");
    Consent();
    Usage().Call("record", "a", AndroidJavaObject("java.util.HashMap"));
    Usage().Call("record", "b", AndroidJavaObject("java.util.HashMap"));
    KelboSdk::DropRecords();
    auto snap = KelboSdk::Snapshot();
    EXPECT_TRUE(snap.records.empty());
    EXPECT_EQ(snap.pendingRecords, 0u);
    EXPECT_EQ(Token(), "tok-1") << "only the records go";

    // Kept to show that Renew resets the one runtime in place: the address stays the same, so
    // references to it remain valid.
    auto& before = java::JavaRuntime::Get();
    userDir.Write("device.json", R"({"kelboToken": "tok-2"})");
    auto& renewed = java::JavaRuntime::Renew();
    EXPECT_EQ(&renewed, &before);
    EXPECT_EQ(renewed.userDataDir(), userDir.path());
    EXPECT_EQ(Token(), "") << "consent is asked again, as after a new launch";
    Consent();
    EXPECT_EQ(Token(), "tok-2");
    bool ran = false;
    // The UI thread still takes work after the renewal. The lambda sets a plain local, which may
    // be read only after WaitIdle.
    renewed.uiThread().Post([&] { ran = true; });
    renewed.uiThread().WaitIdle();
    EXPECT_TRUE(ran);
}

TEST_F(Sdk, AbParametersComeFromTheFileAndDiversionsAreRecorded) {
    userDir.Write("abtest.json",
                  R"({"level_id_native": 5, "nativefullscreen": "1", "interstitial_ad_list": {"get_reward": 3}})");
    auto ab = AndroidJavaClass(KelboClasses::kKelbo).CallStatic<AndroidJavaObject>("fendrel");
    auto param = [&](const char* name, const char* fallback) {
        return ab.Call<std::string>("getParamStringValue", name, fallback);
    };
    // Values come back as text whatever their JSON type: the number 5 as "5", a string without its
    // quotes, an object as compact JSON. A name missing from the file, such as SkipStory, gives
    // the caller's fallback.
    EXPECT_EQ(param("level_id_native", "3"), "5");
    EXPECT_EQ(param("nativefullscreen", "0"), "1");
    EXPECT_EQ(param("interstitial_ad_list", ""), R"({"get_reward":3})");
    EXPECT_EQ(param("SkipStory", "0"), "0");

    ab.Call("triggerDiversion", "DIV_A");
    ab.Call("triggerDiversion", "DIV_B");
    EXPECT_EQ(KelboSdk::Snapshot().diversions, (std::vector<std::string>{"DIV_A", "DIV_B"}));
}

TEST_F(Sdk, DamagedAbFileLeavesEveryDefault) {
    userDir.Write("abtest.json", "{ not json");
    auto ab = AndroidJavaClass(KelboClasses::kKelbo).CallStatic<AndroidJavaObject>("fendrel");
    EXPECT_EQ(ab.Call<std::string>("getParamStringValue", "level_id_native", "3"), "3");
    // The damage is logged as one error, while the lookup above still answers with its fallback.
    EXPECT_EQ(logs->Count(LogType::Error), 1);
}

using Host = test::JavaSide;

// A scene component that receives the host's message by method name. The name is found through
// Reflect, so a method left out there could not be reached.
class Receiver : public Component {
    ENG_TYPE(Receiver, Component)
public:
    static void Reflect(Reflector<Receiver>& r) { r.Method("SetMediaSource", &Receiver::SetMediaSource); }
    void SetMediaSource(const std::string& source) { got = source; }
    std::string got;
};

TEST_F(Host, ActivityCallsBecomeStateTheOverlayReads) {
    auto activity = AndroidJavaClass(java::HostClasses::kPlayer).GetStatic<AndroidJavaObject>("currentActivity");
    activity.Call("showLoading");
    EXPECT_TRUE(HostActivity::LoadingShown());
    // Hiding clears the shown state but not the count: the snapshot has loadingShown false and
    // loadingShows 1.
    activity.Call("hideLoading");
    activity.Call("Vibrate", int64_t(40), 128);
    activity.Call("JumpToGPStore");
    EXPECT_EQ(activity.Call<std::string>("getPackageName"), "com.tarnwick.test");

    // A toast shows only from the UI thread, as on Android.
    AndroidJavaClass toast("android.widget.Toast");
    auto shortToast =
        toast.CallStatic<AndroidJavaObject>("makeText", activity, "Saved", toast.GetStatic<int>("LENGTH_SHORT"));
    // The test runs on its own thread, so this direct call throws; the same toast works from the
    // UI thread in the next line.
    EXPECT_THROW(shortToast.Call("show"), AndroidJavaException);
    activity.Call("runOnUiThread", Runnable([shortToast] { shortToast.Call("show"); }));

    // Scheme and part are joined with a colon, giving "package:com.tarnwick.test"; the null
    // fragment adds nothing.
    auto uri = AndroidJavaClass("android.net.Uri")
                   .CallStatic<AndroidJavaObject>("fromParts", "package", "com.tarnwick.test", nullptr);
    AndroidJavaObject intent("android.content.Intent", "android.settings.SETTINGS", uri);
    // Both calls change the intent itself, so their returned objects can be dropped.
    intent.Call<AndroidJavaObject>("addCategory", "android.intent.category.DEFAULT");
    intent.Call<AndroidJavaObject>("setFlags", 0x10000000);
    activity.Call("startActivity", intent);
    // The toast is shown by the UI thread, so the state below is complete only after this wait.
    HostActivity::WaitForUiThread();

    auto s = HostActivity::Snapshot();
    EXPECT_FALSE(s.loadingShown);
    EXPECT_EQ(s.loadingShows, 1);
    ASSERT_EQ(s.vibrations.size(), 1u);
    EXPECT_EQ(s.vibrations[0].milliseconds, 40);
    EXPECT_EQ(s.vibrations[0].amplitude, 128);
    EXPECT_EQ(s.storePagesOpened, (std::vector<std::string>{"market://details?id=com.tarnwick.test"}));
    EXPECT_EQ(HostActivity::VisibleToast().value_or(""), "Saved");
    ASSERT_EQ(s.startedActivities.size(), 1u);
    EXPECT_EQ(s.startedActivities[0].action, "android.settings.SETTINGS");
    EXPECT_EQ(s.startedActivities[0].data, "package:com.tarnwick.test");
    EXPECT_EQ(s.startedActivities[0].categories, (std::vector<std::string>{"android.intent.category.DEFAULT"}));
    EXPECT_EQ(s.startedActivities[0].flags, 0x10000000);
}

TEST_F(Host, BridgeClassStaticsAndMessagesToTheScene) {
    AndroidJavaClass bridge(java::HostClasses::kBridge);
    EXPECT_TRUE(bridge.CallStatic<bool>("isNotificationEnabled"));
    // Switched from the C++ side, and the same Java static must report the new value.
    HostActivity::SetNotificationsEnabled(false);
    EXPECT_FALSE(bridge.CallStatic<bool>("isNotificationEnabled"));
    bridge.CallStatic("setOstrelStatus", true);
    EXPECT_TRUE(bridge.CallStatic<bool>("isOstrelTurnedOn"));

    auto* receiver = GameObject::Create("AttributionManager")->AddComponent<Receiver>();
    // The message is delivered by the dispatcher in a frame, so one has to exist before the frame
    // is run.
    MainThreadDispatcher::Create();
    HostActivity::SendMessageToScene("AttributionManager", "SetMediaSource", "organic");
    // Sending only queues the message; the component is untouched until the next frame.
    EXPECT_EQ(receiver->got, "");
    RunFrames(1);
    EXPECT_EQ(receiver->got, "organic");
}

}  // namespace
