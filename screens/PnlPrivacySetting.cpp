/*
 * Drives a settings panel that slides and fades in and out. OnInit fits the page to the screen,
 * finds the controls by path, wires them and brings the two stored switches into a known form.
 * OnOpen refreshes the permission labels and starts the entrance; BackBtnClick plays the exit and
 * closes the form once the slide has finished. Both directions share moveTween_ and fadeTween_, so
 * the old pair is killed before a new one starts. Permissions are changed in the system settings,
 * and their labels are read again when the app resumes.
 */
#include "screens/PnlPrivacySetting.h"

#include <algorithm>
#include <memory>

#include "android/Permission.h"
#include "data/GameUtil.h"
#include "data/LocalizationText.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "services/AndroidUtil.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/SystemPages.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIRoot.h"
#include "ui/UIUtil.h"

namespace RKGame {
namespace {

// Prefix of the rows inside the scroll view. The close button and the privacy link lie outside it
// and are looked up by their full paths.
constexpr const char* kRows = "Content/ScrollView/Viewport/Content/";

// The distance the panel travels, used as the start of the entrance and the end of the exit. A
// missing root or a canvas without a width yet falls back to the design width, so the slide never
// has zero length for that reason.
float CanvasWidth() {
    UIRoot* root = UIRoot::Instance();
    return root && root->CanvasSize().x > 0 ? root->CanvasSize().x : UIRoot::STD_UI_WIDTH;
}

// Logs a missing object and a missing component alike, and returns null for both. The parent
// itself must not be null.
template <class T>
T* FindOn(eng::Transform* under, const std::string& path) {
    eng::Transform* t = under->Find(path);
    T* c = t ? t->gameObject()->GetComponent<T>() : nullptr;
    if (!c) GameLog().Error("PnlPrivacySetting: {0} is missing", path);
    return c;
}

}  // namespace

void PnlPricacySettingItem::Reflect(eng::Reflector<PnlPricacySettingItem>& r) {
    r.Field("ItemType", &PnlPricacySettingItem::ItemType)
        .Field("checkView", &PnlPricacySettingItem::checkView)
        .Field("arrowTitle", &PnlPricacySettingItem::arrowTitle);
}

void PnlPricacySettingItem::SetOpenStatus(bool open) {
    // The other kinds of row carry no permission text, so they are left alone.
    if (ItemType != PanelSettingItemType::PanelSettingItemColorArrow) return;
    if (eng::Text* title = arrowTitle.get()) title->set_text(PnlPrivacySetting::PermissionLabel(open));
}

void PnlPrivacySetting::Reflect(eng::Reflector<PnlPrivacySetting>& r) {
    r.Field("_animationDuration", &PnlPrivacySetting::_animationDuration)
        .Method("BackBtnClick", &PnlPrivacySetting::BackBtnClick)
        .Method("OnBtnClosePrivacy", &PnlPrivacySetting::OnBtnClosePrivacy);
}

std::string PnlPrivacySetting::PermissionLabel(bool granted) {
    const char* key = granted ? GrantedKey : NotGrantedKey;
    // If the dictionary lacks the entry, the key itself is shown, for example "7103", so the label
    // is not left blank.
    return LocalizationText::Lookup(key).value_or(key);
}

bool PnlPrivacySetting::IsOn(const char* key) { return eng::PlayerPrefs::GetInt(key, 1) == 1; }

void PnlPrivacySetting::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    eng::Transform* root = transform();
    if (auto* content = dynamic_cast<eng::RectTransform*>(root->Find("Content"))) {
        rtContent = content;
        UIRoot* ui = UIRoot::Instance();
        const float scale = ui ? ui->UIPageScale() : 1.0f;
        content->set_localScale({scale, scale, scale});
        // The page fills the screen: as wide as the design on a phone, wider on a landscape screen.
        const float aspect = float(eng::Screen::height()) / float(std::max(1, eng::Screen::width()));
        // The width is divided by the scale because the local scale shrinks or enlarges it again.
        // With a canvas 1200 wide and a scale of 0.8, the content becomes 1500 wide and appears as
        // 1200. A page that is already wider keeps its width, and a scale of zero skips the
        // division.
        const float w =
            ui && scale > 0 ? std::max(content->sizeDelta().x, ui->CanvasSize().x / scale) : content->sizeDelta().x;
        // The height follows the screen's own ratio: on a 1080 by 1920 screen, a width of 1500
        // gives about 2667.
        content->set_sizeDelta({w, w * aspect});
    } else {
        GameLog().Error("PnlPrivacySetting: Content is missing");
    }
    const std::string rows = kRows;
    _closeBtn = FindOn<eng::Button>(root, "Content/titleBar/btnClose");
    // The button and the image of a switch sit on the same object, hence the two lookups with one
    // path: one takes the tap, the other shows the state.
    _personalityAd = FindOn<eng::Button>(root, rows + "personalityAd/checkView");
    _personalityAdImage = FindOn<eng::Image>(root, rows + "personalityAd/checkView");
    _personalityPush = FindOn<eng::Button>(root, rows + "personalityPush/checkView");
    _personalityPushImage = FindOn<eng::Image>(root, rows + "personalityPush/checkView");
    _permissionPhoneState = FindOn<eng::Button>(root, rows + "permissionPhoneState/colorArrow");
    _TMPTextPhoneState = FindOn<eng::Text>(root, rows + "permissionPhoneState/colorArrow/colorArrowTitle");
    _permissionExternalStorage = FindOn<eng::Button>(root, rows + "permissionExternalStorage/colorArrow");
    _TMPTextExternalStorage = FindOn<eng::Text>(root, rows + "permissionExternalStorage/colorArrow/colorArrowTitle");
    _permissionLocation = FindOn<eng::Button>(root, rows + "permissionLocation/colorArrow");
    _TMPTextLocation = FindOn<eng::Text>(root, rows + "permissionLocation/colorArrow/colorArrowTitle");
    _downloadPersonalInfo = FindOn<eng::Button>(root, rows + "downloadPersonalInfo");
    _btnPrivacy = FindOn<eng::Button>(root, "Content/btnPrivacy");
    _sdkList = FindOn<eng::Button>(root, rows + "sdkList");

    eng::Ref<PnlPrivacySetting> self(this);
    auto bind = [self](const eng::Ref<eng::Button>& button, void (PnlPrivacySetting::*fn)()) {
        // FindOn has already logged the missing button; skipping it keeps the remaining buttons
        // working.
        if (!button) return;
        UIUtil::AddEvent(
            button.get(),
            [self, fn] {
                if (PnlPrivacySetting* p = self.get()) (p->*fn)();
            },
            true, true);
    };
    bind(_closeBtn, &PnlPrivacySetting::BackBtnClick);
    bind(_personalityAd, &PnlPrivacySetting::PersonalityAdBtnClick);
    bind(_personalityPush, &PnlPrivacySetting::PersonalityPushBtnClick);
    bind(_permissionPhoneState, &PnlPrivacySetting::PermissionPhoneStateBtnClick);
    bind(_permissionExternalStorage, &PnlPrivacySetting::PermissionExternalStorageBtnClick);
    bind(_permissionLocation, &PnlPrivacySetting::PermissionLocationBtnClick);
    bind(_downloadPersonalInfo, &PnlPrivacySetting::DownloadPersonalInfo);
    bind(_btnPrivacy, &PnlPrivacySetting::OnBtnClosePrivacy);
    bind(_sdkList, &PnlPrivacySetting::SDKBtnClick);

    // Reads each preference and writes it straight back. A key that was never stored reads as on
    // and is saved as 1, while a stray value such as 5 reads as off and is saved as 0. From here
    // on both keys exist and hold 0 or 1.
    for (auto [key, image] : {std::pair{IsOpenPersonalAdKey, _personalityAdImage.get()},
                              std::pair{IsOpenPersonalPushKey, _personalityPushImage.get()}}) {
        const bool on = IsOn(key);
        eng::PlayerPrefs::SetInt(key, on ? 1 : 0);
        ShowSwitch(image, on);
    }
}

void PnlPrivacySetting::ShowSwitch(eng::Image* image, bool on) {
    if (!image) return;
    // If the sprite cannot be found the image keeps its former look, although the preference may
    // have changed.
    if (auto sprite = GameUtil::GetSettingSprite(on ? OpenSprite : CloseSprite)) image->set_sprite(sprite);
}

// The stored preference decides the new value, not the picture, so the switch still flips when its
// image is missing.
void PnlPrivacySetting::FlipSwitch(const char* key, eng::Image* image) {
    const bool wasOn = IsOn(key);
    eng::PlayerPrefs::SetInt(key, wasOn ? 0 : 1);
    ShowSwitch(image, !wasOn);
}

void PnlPrivacySetting::KillMove() {
    moveTween_.Kill();
    fadeTween_.Kill();
}

void PnlPrivacySetting::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    UpdatePermissionStatus();
    // Must come before the start position is set, or a slide still running from an earlier exit
    // could move the panel away from it.
    KillMove();
    eng::Transform* t = transform();
    t->set_localPosition({CanvasWidth(), 0, 0});
    moveTween_ = tween::LocalMoveX(t, 0, _animationDuration).SetEase(tween::Ease::OutQuad).SetTarget(t);
    if (eng::CanvasGroup* group = CanvasGroup()) {
        // From 0 on its own value: the form base shows the group fully when the form resumes.
        group->set_alpha(0);
        // Both lambdas outlive this call and need the same number, so it lives on the heap and
        // they share ownership of it. The getter reports this value instead of the group's alpha,
        // which keeps the fade on its path from 0 to 1 even if something else changes the alpha
        // meanwhile.
        auto shown = std::make_shared<float>(0.0f);
        eng::Ref<eng::CanvasGroup> g(group);
        fadeTween_ = tween::To<float>([shown] { return *shown; },
                                      [shown, g](float a) {
                                          *shown = a;
                                          if (eng::CanvasGroup* c = g.get()) c->set_alpha(a);
                                      },
                                      1.0f, _animationDuration)
                         .SetEase(tween::Ease::OutQuad)
                         .SetTarget(t);
    }
}

// The form can also be closed in the middle of a slide. Stopping the tweens first keeps them from
// moving the panel after it has been put back at its resting place.
void PnlPrivacySetting::OnClose(bool isShutdown, const std::any& userData) {
    KillMove();
    transform()->set_localPosition({0, 0, 0});
    UGuiForm::OnClose(isShutdown, userData);
}

void PnlPrivacySetting::OnApplicationPause(bool paused) {
    // The player may be coming back from the system settings with a permission changed, so the
    // labels are read anew on resume.
    if (!paused) UpdatePermissionStatus();
}

// Closing waits for the end of the slide; closing at once would cut the animation off.
void PnlPrivacySetting::BackBtnClick() {
    KillMove();
    eng::Transform* t = transform();
    eng::Ref<PnlPrivacySetting> self(this);
    moveTween_ = tween::LocalMoveX(t, CanvasWidth(), _animationDuration)
                     .SetEase(tween::Ease::OutQuad)
                     .SetTarget(t)
                     .OnComplete([self] {
                         PnlPrivacySetting* panel = self.get();
                         if (!panel) return;
                         // Undoes the shift to the right before the form closes, so that it is not
                         // left outside the view.
                         panel->transform()->set_localPosition({0, 0, 0});
                         UIComponentExtend::CloseUIForm(GameEntry::UI(), panel);
                     });
    // The exit can fade from the group's current alpha, so it needs no separate value as the
    // entrance does. Without a group the panel slides out unfaded.
    if (eng::CanvasGroup* group = CanvasGroup())
        fadeTween_ = tween::Fade(group, 0, _animationDuration).SetEase(tween::Ease::OutQuad).SetTarget(t);
}

void PnlPrivacySetting::PersonalityAdBtnClick() { FlipSwitch(IsOpenPersonalAdKey, _personalityAdImage.get()); }

void PnlPrivacySetting::PersonalityPushBtnClick() { FlipSwitch(IsOpenPersonalPushKey, _personalityPushImage.get()); }

// The three permission rows open the same system page and ask for nothing themselves. The outcome
// shows up through OnApplicationPause.
void PnlPrivacySetting::PermissionPhoneStateBtnClick() { AndroidUtil::OpenSystemAppSetting(); }
void PnlPrivacySetting::PermissionExternalStorageBtnClick() { AndroidUtil::OpenSystemAppSetting(); }
void PnlPrivacySetting::PermissionLocationBtnClick() { AndroidUtil::OpenSystemAppSetting(); }

void PnlPrivacySetting::DownloadPersonalInfo() {
    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::PnlDownPersonalInfo, {}, true);
}

void PnlPrivacySetting::SDKBtnClick() { SystemPages::OpenPublisherPage(SDKLink); }

void PnlPrivacySetting::OnBtnClosePrivacy() { SystemPages::OpenPublisherPage(PrivacyPolicyPath); }

// Asks the system afresh on each call and stores nothing, so a permission revoked outside the game
// shows correctly at the next refresh.
void PnlPrivacySetting::UpdatePermissionStatus() {
    using P = eng::Permission;
    auto show = [](const eng::Ref<eng::Text>& label, bool granted) {
        if (eng::Text* t = label.get()) t->set_text(PermissionLabel(granted));
    };
    show(_TMPTextPhoneState, P::HasUserAuthorizedPermission(P::ReadPhoneState));
    // Storage counts as granted when reading and writing both are; with reading alone the row
    // still shows the NotGrantedKey text.
    show(_TMPTextExternalStorage, P::HasUserAuthorizedPermission(P::ExternalStorageRead) &&
                                      P::HasUserAuthorizedPermission(P::ExternalStorageWrite));
    show(_TMPTextLocation, P::HasUserAuthorizedPermission(P::CoarseLocation));
}

}  // namespace RKGame
