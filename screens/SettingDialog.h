#pragma once
// The settings dialog (form 10001): music and sound switches, the version, and the ways to the
// privacy panel, the clear-data panel, the user agreement and a feedback mail.
#include <any>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "ui/BaseDialog.h"

namespace eng {
class Button;
class Text;
class Toggle;
}  // namespace eng

namespace RKGame {

class SettingDialog : public BaseDialog {
    ENG_TYPE(SettingDialog, BaseDialog)

public:
    static constexpr const char* SoundMutedKey = "Setting.SoundMuted";
    static constexpr const char* MusicMutedKey = "Setting.MusicMuted";
    static constexpr const char* TestCameraKey = "TEST_CAMERA";
    static constexpr const char* BlackWhiteKey = "BLACK_WHITE";
    static constexpr const char* UserAgreementPath = "/merrowlin/user_agreement.html";
    static constexpr const char* MailSubject = "【梅罗林】反馈邮件";

    static void Reflect(eng::Reflector<SettingDialog>& r);
    void OnInit(const std::any& userData) override;

    void OnEulaBtnClick();
    void OnClearData();
    void OnContactUsBtnClick();
    void OnClickTestCameraButton(int value);
    void OnClickBlackWhiteButton(int value);
    static void SendMail(std::string_view address, std::string_view subject, std::string_view content);
    static std::string MyEscapeURL(std::string_view text);
    /// The feedback mail's lines, each ended by CR LF.
    static std::string FeedbackBody();

    eng::Ref<eng::Toggle> soundToggle;
    eng::Ref<eng::Toggle> musicToggle;
    eng::Ref<eng::Button> ppButton;
    eng::Ref<eng::Button> eulaButton;
    eng::Ref<eng::Button> contactUsButton;
    eng::Ref<eng::Button> closeButton;
    eng::Ref<eng::Button> restoreButton;
    eng::Ref<eng::Text> versionText;

private:
    void OnSoundChanged(bool on);
    void OnMusicChanged(bool on);
};

/// Registers the settings dialog, the privacy panel and its rows, the personal-data request and the
/// clear-data panel.
void RegisterSettingTypes();

}  // namespace RKGame
