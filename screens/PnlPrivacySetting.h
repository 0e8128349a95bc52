#pragma once
// The privacy panel (form 10204), sliding in from the right: the personalised-ads and push switches
// (player preferences, 1 on by default), three permission rows that lead to this app's system page,
// the personal-data request, the list of other SDKs and the privacy policy.
#include <any>
#include <string>

#include "engine/Object.h"
#include "tween/Tween.h"
#include "ui/UGuiForm.h"

namespace eng {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace RKGame {

enum class PanelSettingItemType {
    PanelSettingItemCheck = 0,
    PanelSettingItemColorArrow = 1,
    PanelSettingItemGreyArrow = 2
};

/// A row of the privacy panel.
class PnlPricacySettingItem : public eng::Component {
    ENG_TYPE(PnlPricacySettingItem, eng::Component)

public:
    static void Reflect(eng::Reflector<PnlPricacySettingItem>& r);
    bool ReceivesUpdates() const override { return false; }
    /// A coloured-arrow row shows whether the permission is on; the other kinds keep their look.
    void SetOpenStatus(bool open);

    PanelSettingItemType ItemType = PanelSettingItemType::PanelSettingItemCheck;
    eng::Ref<eng::Image> checkView;
    eng::Ref<eng::Text> arrowTitle;
};

class PnlPrivacySetting : public UGuiForm {
    ENG_TYPE(PnlPrivacySetting, UGuiForm)

public:
    static constexpr const char* IsOpenPersonalAdKey = "OpenPersonalAdKey";
    static constexpr const char* IsOpenPersonalPushKey = "OpenPersonalPushKey";
    static constexpr const char* SDKLink = "/merrowlin/other_sdks.html";
    static constexpr const char* PrivacyPolicyPath = "/merrowlin/privacy_policy.html";
    static constexpr const char* OpenSprite = "pannel_setting_open";
    static constexpr const char* CloseSprite = "pannel_setting_close";
    static constexpr const char* GrantedKey = "7103";     ///< "已开启"
    static constexpr const char* NotGrantedKey = "7104";  ///< "去设置"

    static void Reflect(eng::Reflector<PnlPrivacySetting>& r);
    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnApplicationPause(bool paused) override;

    void BackBtnClick();
    void PersonalityAdBtnClick();
    void PersonalityPushBtnClick();
    void PermissionPhoneStateBtnClick();
    void PermissionExternalStorageBtnClick();
    void PermissionLocationBtnClick();
    void DownloadPersonalInfo();
    void SDKBtnClick();
    void OnBtnClosePrivacy();
    void UpdatePermissionStatus();

    /// The label of a permission row in the player's language.
    static std::string PermissionLabel(bool granted);
    /// A switch's preference as the panel reads it: 1 stays on, anything else is off.
    static bool IsOn(const char* key);

    float _animationDuration = 0.2f;

private:
    void ShowSwitch(eng::Image* image, bool on);
    void FlipSwitch(const char* key, eng::Image* image);
    void KillMove();

    eng::Ref<eng::RectTransform> rtContent;
    eng::Ref<eng::Button> _closeBtn, _btnPrivacy;
    eng::Ref<eng::Button> _personalityAd, _personalityPush;
    eng::Ref<eng::Image> _personalityAdImage, _personalityPushImage;
    eng::Ref<eng::Button> _permissionPhoneState, _permissionExternalStorage, _permissionLocation;
    eng::Ref<eng::Text> _TMPTextPhoneState, _TMPTextExternalStorage, _TMPTextLocation;
    eng::Ref<eng::Button> _downloadPersonalInfo, _sdkList;
    tween::Tween moveTween_, fadeTween_;
};

}  // namespace RKGame
