/*
 * Shows the stored mute flags on two toggles and wires the dialog's buttons to panels, a web page
 * and a feedback mail. OnInit first loads the state and then attaches the listeners; from there a
 * toggle change goes to SoundExtension by sound group, and a button click opens its target. The
 * two test handlers bypass this wiring: they are exposed through Reflect and write an integer
 * straight to the settings.
 */
#include "screens/SettingDialog.h"

#include <vector>

#include "data/GameUtil.h"
#include "data/LocalizationText.h"
#include "data/SoundExtension.h"
#include "engine/input/Device.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "framework/SoundComponent.h"
#include "screens/PnlDownPersonalInfo.h"
#include "screens/PnlPrivacySetting.h"
#include "services/Dravo.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/SystemPages.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIUtil.h"

namespace RKGame {
namespace {

// Applies one mute state to several sound groups. Without a sound component the request is logged
// and dropped, so the toggle then shows a state that was not applied.
void MuteGroups(std::initializer_list<const char*> groups, bool mute) {
    gf::SoundComponent* sound = GameEntry::Sound();
    if (!sound) {
        GameLog().Error("SettingDialog: no sound component");
        return;
    }
    for (const char* group : groups) SoundExtension::Mute(*sound, group, mute);
}

// True is the fallback both for a missing settings component and for a key that was not stored
// yet, so in these cases the toggle starts in the off position.
bool Muted(const char* key) {
    gf::SettingComponent* settings = GameEntry::Setting();
    return !settings || settings->GetBool(key, true);
}

// Saves at once after the write, so the value does not depend on a later save. Without a settings
// component the value is dropped silently.
void StoreInt(const char* key, int value) {
    if (gf::SettingComponent* settings = GameEntry::Setting()) {
        settings->SetInt(key, value);
        settings->Save();
    }
}

}  // namespace

void SettingDialog::Reflect(eng::Reflector<SettingDialog>& r) {
    r.Field("soundToggle", &SettingDialog::soundToggle)
        .Field("musicToggle", &SettingDialog::musicToggle)
        .Field("ppButton", &SettingDialog::ppButton)
        .Field("eulaButton", &SettingDialog::eulaButton)
        .Field("contactUsButton", &SettingDialog::contactUsButton)
        .Field("closeButton", &SettingDialog::closeButton)
        .Field("restoreButton", &SettingDialog::restoreButton)
        .Field("versionText", &SettingDialog::versionText)
        .Method("OnEulaBtnClick", &SettingDialog::OnEulaBtnClick)
        .Method("OnClearData", &SettingDialog::OnClearData)
        .Method("OnContactUsBtnClick", &SettingDialog::OnContactUsBtnClick)
        .Method("OnClickTestCameraButton", &SettingDialog::OnClickTestCameraButton)
        .Method("OnClickBlackWhiteButton", &SettingDialog::OnClickBlackWhiteButton);
}

void SettingDialog::OnInit(const std::any& userData) {
    BaseDialog::OnInit(userData);
    // Set before the listeners exist, so showing the stored state changes nothing.
    if (eng::Toggle* t = soundToggle.get()) t->SetIsOnWithoutNotify(!Muted(SoundMutedKey));
    // The stored flag says muted while the toggle says audible, hence the negation; the two change
    // handlers negate it back.
    if (eng::Toggle* t = musicToggle.get()) t->SetIsOnWithoutNotify(!Muted(MusicMutedKey));
    // If text "2" is not found, the label shows the bare version number.
    if (eng::Text* label = versionText.get())
        label->set_text(LocalizationText::Lookup("2").value_or("") + eng::AppInfo::version());

    eng::Ref<SettingDialog> self(this);
    // Turns a member function into a click handler. The handler holds a Ref instead of a raw this
    // and checks it on each click, so a click after the dialog is gone does nothing.
    auto call = [self](void (SettingDialog::*fn)()) {
        return [self, fn] {
            if (SettingDialog* d = self.get()) (d->*fn)();
        };
    };
    if (eng::Toggle* t = soundToggle.get())
        t->onValueChanged.AddListener([self](bool on) {
            if (SettingDialog* d = self.get()) d->OnSoundChanged(on);
        });
    if (eng::Toggle* t = musicToggle.get())
        t->onValueChanged.AddListener([self](bool on) {
            if (SettingDialog* d = self.get()) d->OnMusicChanged(on);
        });
    // Captures nothing because the page path is a constant, so this handler needs no check of the
    // dialog.
    UIUtil::AddEvent(ppButton.get(), [] { SystemPages::OpenPublisherPage(UserAgreementPath); });
    UIUtil::AddEvent(eulaButton.get(), call(&SettingDialog::OnEulaBtnClick));
    // The button fields and their actions have different names: contactUsButton opens the
    // clear-data panel, while restoreButton below starts the feedback mail. Go by this wiring when
    // changing a button.
    UIUtil::AddEvent(contactUsButton.get(), call(&SettingDialog::OnClearData));
    UIUtil::AddEvent(closeButton.get(), [self] {
        if (SettingDialog* d = self.get()) UIComponentExtend::CloseUIForm(GameEntry::UI(), d);
    });
    UIUtil::AddEvent(restoreButton.get(), call(&SettingDialog::OnContactUsBtnClick));
}

// The sound switch covers three groups, among them the sleep music; only the "Music" group follows
// the music switch. A new group must be added to one of these two lists to obey the dialog.
void SettingDialog::OnSoundChanged(bool on) { MuteGroups({"Sound", "UISound", "SleepBGMusic"}, !on); }

void SettingDialog::OnMusicChanged(bool on) { MuteGroups({"Music"}, !on); }

void SettingDialog::OnEulaBtnClick() {
    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::PnlPrivacySetting, {}, true);
}

void SettingDialog::OnClearData() {
    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::PnlClearUserData, {}, true);
}

// Collects the user token, app identifier, device name, system and client version at the moment of
// the call, so the mail describes the current state. The lines are user-facing text that asks the
// player to keep them for support.
std::string SettingDialog::FeedbackBody() {
    const std::vector<std::string> lines = {
        "为了方便客服人员帮您尽快定位问题，请保留以下内容", "- ID：" + Dravo::Instance().usage.getToken(),
        "- appname：" + eng::AppInfo::identifier(),         "- 应用名：梅罗林",
        "- 手机型号：" + eng::SystemInfo::deviceName(),     "- 手机系统：" + eng::SystemInfo::operatingSystem(),
        "- 客户端版本号：v" + eng::AppInfo::version(),
    };
    std::string body;
    for (const std::string& line : lines) body.append(line).append("\r\n");
    return body;
}

// The address comes from SystemPages, while the subject is fixed here and the body is built anew
// for each mail.
void SettingDialog::OnContactUsBtnClick() { SendMail(SystemPages::CustomerServiceMail(), MailSubject, FeedbackBody()); }

void SettingDialog::SendMail(std::string_view address, std::string_view subject, std::string_view content) {
    SystemPages::SendMail(address, subject, content);
}

std::string SettingDialog::MyEscapeURL(std::string_view text) { return GameUtil::MyEscapeURL(text); }

void SettingDialog::OnClickTestCameraButton(int value) { StoreInt(TestCameraKey, value); }

void SettingDialog::OnClickBlackWhiteButton(int value) { StoreInt(BlackWhiteKey, value); }

void RegisterSettingTypes() {
    eng::RegisterType<SettingDialog>();
    eng::RegisterType<PnlPrivacySetting>();
    eng::RegisterType<PnlPricacySettingItem>();
    eng::RegisterType<PnlDownPersonalInfo>();
    eng::RegisterType<PnlClearUserData>();
}

}  // namespace RKGame
