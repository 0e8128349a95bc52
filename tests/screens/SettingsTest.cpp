// The settings dialog and the privacy panels, played by touch on the packaged game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "android/HostActivity.h"
#include "android/Kelbo.h"
#include "android/Permission.h"
#include "data/GameUtil.h"
#include "data/SoundExtension.h"
#include "data/TimeUtil.h"
#include "engine/SystemOpener.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "framework/SoundComponent.h"
#include "screens/PnlDownPersonalInfo.h"
#include "screens/PnlPrivacySetting.h"
#include "screens/SettingDialog.h"
#include "services/Utility.h"
#include "shell/GameEntry.h"
#include "screens/UIMainForm.h"
#include "ui/GlobalToast.h"
#include "ui/UIComponentExtend.h"
#include "world/PlaythroughDriver.h"

namespace RKGame {
namespace {

// Launches the game, opens the settings dialog from the HUD and works through its panels by
// tapping objects found by their path. Effects are read from outside the forms: sound groups,
// stored settings, the addresses handed to SystemOpener, the activities started on the host and
// the log. Opening takes frames, so a tap is followed by WaitForm before the new form is used, and
// by further frames when its animation has to end. SystemOpener is shared by the tests, so its
// state is reset before and after each one.
class SettingsTest : public test::PlaythroughDriver {
protected:
    void SetUp() override {
        PlaythroughDriver::SetUp();
        eng::SystemOpener::Reset();
    }
    void TearDown() override {
        eng::SystemOpener::Reset();
        PlaythroughDriver::TearDown();
    }

    template <class T = UGuiForm>
    static T* Form(UIFormType id) {
        return UIComponentExtend::GetUIForm<T>(GameEntry::UI(), id);
    }
    /// The form once it has loaded (a few frames after it was asked for).
    template <class T>
    T* WaitForm(UIFormType id) {
        // The result of Wait is not needed: after a timeout the second lookup returns null and the
        // caller's assertion reports it.
        Wait([id] { return Form<T>(id) != nullptr; }, 60);
        return Form<T>(id);
    }
    // A null form or an unknown path both give null, so a caller can pass on the result of a
    // failed lookup.
    static eng::GameObject* Under(UGuiForm* form, const std::string& path) {
        eng::Transform* t = form ? form->transform()->Find(path) : nullptr;
        return t ? t->gameObject() : nullptr;
    }
    /// Taps an object of a shown form, then lets its animation finish.
    void TapIn(UGuiForm* form, const std::string& path, int settleFrames = 30) {
        // A failed ASSERT leaves only this helper; the test that called it goes on to its next
        // line.
        ASSERT_TRUE(TapObject(Under(form, path))) << path;
        for (int i = 0; i < settleFrames; ++i) Frame();
    }
    SettingDialog* OpenSettings() {
        UIMainForm* hud = dynamic_cast<UIMainForm*>(GM().mainform.get());
        // EXPECT is used because ASSERT can only return from a function without a result.
        EXPECT_TRUE(TapObject(Under(hud, "RightButtons/SettingsButton")));
        SettingDialog* dialog = WaitForm<SettingDialog>(UIFormType::SettingUI);
        for (int i = 0; i < 30; ++i) Frame();  // the dialog grows in
        return dialog;
    }
    // GroupMuted asks the running sound component, SettingMuted the stored setting. The tests
    // check both, as one could change without the other. A key that was never stored counts as not
    // muted.
    static bool GroupMuted(const char* group) { return SoundExtension::IsMuted(*GameEntry::Sound(), group); }
    static bool SettingMuted(const char* key) { return GameEntry::Setting()->GetBool(key, false); }
};

TEST_F(SettingsTest, TheHudOpensSettingsAndEachPanelOpensAndClosesByTouch) {
    LaunchAndTapPlay();
    SettingDialog* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    eng::Text* version = Under(settings, "Panel/Version")->GetComponent<eng::Text>();
    EXPECT_EQ(version->text(), "Version:1.0.0");

    // The privacy panel slides in from the right and fades in.
    ASSERT_TRUE(TapObject(Under(settings, "Panel/EulaButton")));
    auto* privacy = WaitForm<PnlPrivacySetting>(UIFormType::PnlPrivacySetting);
    ASSERT_NE(privacy, nullptr);
    // Looked at as soon as the form is there, while it is still right of its place and partly
    // transparent; no frames may be run in between.
    EXPECT_GT(privacy->transform()->localPosition().x, 0.0f);
    EXPECT_LT(privacy->CanvasGroup()->alpha(), 1.0f);
    // Twelve frames are enough for the slide and the fade to reach their end values.
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_FLOAT_EQ(privacy->transform()->localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(privacy->CanvasGroup()->alpha(), 1.0f);

    // The personal-data request opens over it; cancel closes it.
    TapIn(privacy, "Content/ScrollView/Viewport/Content/downloadPersonalInfo");
    auto* request = WaitForm<PnlDownPersonalInfo>(UIFormType::PnlDownPersonalInfo);
    ASSERT_NE(request, nullptr);
    TapIn(request, "Offset/back/cancelBtn");
    EXPECT_EQ(Form(UIFormType::PnlDownPersonalInfo), nullptr);

    // Back slides the panel out and closes it; the settings dialog is still there.
    TapIn(privacy, "Content/titleBar/btnClose", 15);
    EXPECT_EQ(Form(UIFormType::PnlPrivacySetting), nullptr);
    // The pointer is compared, not just its presence, so a dialog that was closed and opened again
    // would fail.
    EXPECT_EQ(Form(UIFormType::SettingUI), settings);

    TapIn(settings, "Panel/ClearDataButton");
    auto* clear = WaitForm<PnlClearUserData>(UIFormType::PnlClearUserData);
    ASSERT_NE(clear, nullptr);
    TapIn(clear, "Panel/btnClose", 2);
    EXPECT_EQ(Form(UIFormType::PnlClearUserData), nullptr);

    TapIn(settings, "Panel/CloseButton", 2);
    EXPECT_EQ(Form(UIFormType::SettingUI), nullptr);
}

TEST_F(SettingsTest, SwitchesMuteTheirGroupsAndStayAcrossARestart) {
    LaunchAndTapPlay();
    SettingDialog* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->soundToggle->isOn());
    EXPECT_TRUE(settings->musicToggle->isOn());

    TapIn(settings, "Panel/SoundToggle", 2);
    EXPECT_FALSE(settings->soundToggle->isOn());
    // One switch stands for three groups, and Music has to stay untouched by it.
    for (const char* group : {"Sound", "UISound", "SleepBGMusic"}) EXPECT_TRUE(GroupMuted(group)) << group;
    EXPECT_FALSE(GroupMuted("Music"));
    EXPECT_TRUE(SettingMuted(SettingDialog::SoundMutedKey));
    EXPECT_FALSE(SettingMuted(SettingDialog::MusicMutedKey));

    // Switching music off and on again leaves it unmuted while sound stays muted, so the restart
    // below has to bring back two different values.
    TapIn(settings, "Panel/MusicToggle", 2);
    EXPECT_TRUE(GroupMuted("Music"));
    TapIn(settings, "Panel/MusicToggle", 2);  // and back on
    EXPECT_FALSE(GroupMuted("Music"));
    EXPECT_FALSE(SettingMuted(SettingDialog::MusicMutedKey));

    LaunchAndTapPlay();  // a new start of the game on the same user folder
    // Checked before the settings dialog is opened, so the launch itself must have applied the
    // stored values.
    for (const char* group : {"Sound", "UISound", "SleepBGMusic"}) EXPECT_TRUE(GroupMuted(group)) << group;
    EXPECT_FALSE(GroupMuted("Music"));
    // The dialog is looked up anew, because the earlier pointer belongs to the launch before.
    settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->soundToggle->isOn());
    EXPECT_TRUE(settings->musicToggle->isOn());
    TapIn(settings, "Panel/SoundToggle", 2);
    EXPECT_FALSE(GroupMuted("Sound"));
    EXPECT_FALSE(SettingMuted(SettingDialog::SoundMutedKey));
}

/// The body of a mail address, percent-decoded.
std::string DecodedBody(const std::string& address) {
    const size_t at = address.find("&body=");
    std::string out;
    // The 6 is the length of the "&body=" mark, so reading starts at the first character of the
    // body. The address must contain that mark.
    for (size_t i = at + 6; i < address.size(); ++i) {
        // Two hex digits have to follow the percent sign; a cut-off escape at the end is copied as
        // it is. For "%0D" the digits give 13, a carriage return, and with the loop's own step
        // three characters are consumed.
        if (address[i] == '%' && i + 2 < address.size()) {
            out += char(std::stoi(address.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += address[i];
        }
    }
    return out;
}

TEST_F(SettingsTest, FeedbackAndPersonalDataMailsCarryTheirLinesAndNeverReachTheLog) {
    LaunchAndTapPlay();
    SettingDialog* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    TapIn(settings, "Panel/FeedbackButton", 2);
    // The list was emptied in SetUp and grows with each address opened, so the feedback mail is
    // entry 0 and the personal-data mail further down is entry 1.
    ASSERT_EQ(eng::SystemOpener::Opened().size(), 1u);
    const std::string feedback = eng::SystemOpener::Opened()[0];
    const std::string token = eng::java::KelboSdk::Snapshot().token;
    // Each of these lines ends with a line break, so the personal-data mail can be expected as the
    // same text with two more lines appended.
    const std::string lines = "为了方便客服人员帮您尽快定位问题，请保留以下内容\r\n- ID：" + token +
                              "\r\n- appname：com.tarnwick.game\r\n- 应用名：梅罗林\r\n- 手机型号：Tarnwick Desktop\r\n"
                              "- 手机系统：Linux\r\n- 客户端版本号：v1.0.0\r\n";
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix. The body is left out here and compared decoded below.
    EXPECT_EQ(feedback.rfind("mailto:service%40merrowlin.com?subject=" +
                                 SettingDialog::MyEscapeURL(SettingDialog::MailSubject) + "&body=",
                             0),
              0u)
        << feedback;
    EXPECT_EQ(DecodedBody(feedback), lines);
    EXPECT_EQ(Form(UIFormType::SettingUI), settings);  // the dialog stays open

    // Fifteen frames let the panel slide in before one of its rows is tapped; a moving row could
    // be missed.
    ASSERT_TRUE(TapObject(Under(settings, "Panel/EulaButton")));
    auto* privacy = WaitForm<PnlPrivacySetting>(UIFormType::PnlPrivacySetting);
    for (int i = 0; i < 15; ++i) Frame();
    TapIn(privacy, "Content/ScrollView/Viewport/Content/downloadPersonalInfo");
    auto* request = WaitForm<PnlDownPersonalInfo>(UIFormType::PnlDownPersonalInfo);
    ASSERT_NE(request, nullptr);
    TapIn(request, "Offset/back/downloadBtn", 2);
    ASSERT_EQ(eng::SystemOpener::Opened().size(), 2u);
    // The expected day is worked out from the account's creation time with the game's own
    // conversion, so the test holds whenever it runs.
    const DateTime created = TimeUtil::DateTimeFromTimestampS(GameUtil::GetCreateAccountTime());
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", created.year, created.month, created.day);
    EXPECT_EQ(DecodedBody(eng::SystemOpener::Opened()[1]),
              lines + "- channel_code：" + Utility::GetChannelCode() + "\r\n- 激活时间：" + date);
    bool tracked = false;
    // Other records may lie before or after the one sought, so a single match anywhere is enough.
    for (const auto& r : eng::java::KelboSdk::Snapshot().records)
        tracked |= r.path == "path_tarnwick" && r.params.value("event", "") == "free_gold_ad_btn_click";
    EXPECT_TRUE(tracked);

    // Done last, so that the log covers both mails. The searched words open the body of each, and
    // that body also carries the player's token.
    for (const auto& e : logs->entries()) EXPECT_EQ(e.message.find("为了方便"), std::string::npos) << e.message;
}

TEST_F(SettingsTest, PermissionRowsFollowTheHostAndLeadToTheAppsSystemPage) {
    LaunchAndTapPlay();
    using P = eng::Permission;
    // The grants are set before the panel is opened, as the first labels have to show them.
    P::SetAuthorized(P::ReadPhoneState, true);
    P::SetAuthorized(P::ExternalStorageRead, true);
    P::SetAuthorized(P::ExternalStorageWrite, false);  // read without write is not enough
    P::SetAuthorized(P::CoarseLocation, false);
    SettingDialog* settings = OpenSettings();
    ASSERT_TRUE(TapObject(Under(settings, "Panel/EulaButton")));
    auto* privacy = WaitForm<PnlPrivacySetting>(UIFormType::PnlPrivacySetting);
    for (int i = 0; i < 15; ++i) Frame();
    ASSERT_NE(privacy, nullptr);
    const std::string rows = "Content/ScrollView/Viewport/Content/";
    // Finds the label again on each call, so the same lambda reads the rows before and after the
    // return to the game. The row must exist, as the path is used unchecked.
    auto label = [&](const char* row) {
        return Under(privacy, rows + row + "/colorArrow/colorArrowTitle")->GetComponent<eng::Text>()->text();
    };
    EXPECT_EQ(label("permissionPhoneState"), "On");
    EXPECT_EQ(label("permissionExternalStorage"), "Go to Settings");
    EXPECT_EQ(label("permissionLocation"), "Go to Settings");

    // Granted in the system settings while the game was away: the rows follow on the way back.
    P::SetAuthorized(P::ExternalStorageWrite, true);
    P::SetAuthorized(P::CoarseLocation, true);
    // Pause and resume play the trip to the system settings. The panel stays open meanwhile, and
    // its labels must have changed one frame after the return.
    eng::java::HostActivity::OnPause();
    eng::java::HostActivity::OnResume();
    Frame();
    EXPECT_EQ(label("permissionExternalStorage"), "On");
    EXPECT_EQ(label("permissionLocation"), "On");

    // Activities started earlier stay in the list, so the growth by one is checked and then the
    // newest entry.
    const size_t before = eng::java::HostActivity::Snapshot().startedActivities.size();
    TapIn(privacy, rows + "permissionLocation/colorArrow", 2);
    const auto started = eng::java::HostActivity::Snapshot().startedActivities;
    ASSERT_EQ(started.size(), before + 1);
    EXPECT_EQ(started.back().action, "android.settings.SETTINGS");

    // The two taps are told apart by order alone: the list of SDKs must be the last but one
    // address, the privacy policy the last.
    TapIn(privacy, rows + "sdkList", 2);
    TapIn(privacy, "Content/btnPrivacy", 2);
    const auto opened = eng::SystemOpener::Opened();
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened[opened.size() - 2], "https://www.merrowlin.com/merrowlin/other_sdks.html");
    EXPECT_EQ(opened.back(), "https://www.merrowlin.com/merrowlin/privacy_policy.html");
}

TEST_F(SettingsTest, WithoutAnOpenerAToastSaysWhereToGo) {
    LaunchAndTapPlay();
    SettingDialog* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    // Copied into a string, because the pointer from getenv may no longer hold the old value once
    // setenv has run.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // An empty folder as the whole PATH means that no program can be found by name. It has to
    // exist until the last tap is done.
    test::TempDir emptyBin;
    setenv("PATH", emptyBin.path().c_str(), 1);  // a desktop without xdg-open
    eng::SystemOpener::UseDesktop(true);
    auto toastText = [this] {
        auto* toast = WaitForm<GlobalToast>(UIFormType::GlobalToast);
        return toast && toast->TextLab() ? toast->TextLab()->text() : std::string("<no toast>");
    };
    TapIn(settings, "Panel/PpButton", 2);
    EXPECT_EQ(toastText(), "Open https://www.merrowlin.com/merrowlin/user_agreement.html in your browser.");
    // Without closing the first toast, the next lookup could find it again and read its old text.
    UIComponentExtend::CloseUIForm(GameEntry::UI(), UIFormType::GlobalToast);
    TapIn(settings, "Panel/FeedbackButton", 2);
    EXPECT_EQ(toastText(), "Write to us at service@merrowlin.com.");
    // PATH belongs to the whole process, so it is put back for the tests that run later. The
    // checks since the change do not return from the test body, so this line is reached after a
    // failed one too.
    setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace RKGame
