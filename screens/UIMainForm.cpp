/*
 * Runs the main screen's buttons: shows or hides them on opening, animates their first appearance
 * and reports some events to the log. OnOpen sets visibility from saved flags and subscribes to
 * the debug switch; OnClose ends that subscription, and debugSwitchListener holds its id in
 * between, with 0 meaning none. The two guide methods go through Introduce, which starts tweens
 * and returns at once, so work that must wait for the animation belongs in its onDone callback.
 */
#include "screens/UIMainForm.h"

#include "world/actors/ActorsTypes.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/Asset.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/ResourceExtension.h"
#include "tween/Tween.h"
#include "ui/CurrencyCell.h"
#include "ui/CurrencyGroup.h"
#include "screens/DebugHandler.h"
#include "screens/DoubleRevenueButton.h"
#include "ui/SuccessDialog.h"
#include "screens/ShopCards.h"
#include "screens/SkinButton.h"
#include "screens/TransportButton.h"
#include "screens/TransportGuideUI.h"
#include "ui/UIComponentExtend.h"
#include "screens/UIFloatForm.h"
#include "screens/UINormalGuide.h"
#include "world/GameManager.h"

namespace RKGame {
namespace {

// A missing settings component reads the same as an unset flag, so the button it governs stays
// hidden.
bool Flag(const char* key) {
    gf::SettingComponent* settings = GameEntry::Setting();
    return settings && settings->GetBool(key, false);
}

void SetActive(eng::Component* c, bool active) {
    if (c) c->gameObject()->SetActive(active);
}

int PlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->Level() : 0;
}

}  // namespace

void UIMainForm::Reflect(eng::Reflector<UIMainForm>& r) {
    r.Field("m_btnGM", &UIMainForm::m_btnGM)
        .Field("btnTransport", &UIMainForm::btnTransport)
        .Field("btnSkin", &UIMainForm::btnSkin)
        .Field("doubleRevenueButton", &UIMainForm::doubleRevenueButton)
        .Method("OnIAPStoreBtn", &UIMainForm::OnIAPStoreBtn)
        .Method("OnBtnSettting", &UIMainForm::OnBtnSettting);
}

void UIMainForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    // Nothing removes this listener, so it is added here and not in OnOpen, where a reopening
    // would add another and one tap would run several handlers.
    if (eng::Button* gm = m_btnGM.get())
        gm->onClick.AddListener([] { UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::Debug, {}, true); });
}

void UIMainForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    DebugHandler& debug = DebugHandler::Instance();
    SetActive(m_btnGM.get(), debug.EnableDebug());
    // A non-zero id means the form is already subscribed. Without this test a second OnOpen before
    // OnClose would overwrite the id and leave the first listener with no way to remove it.
    if (debugSwitchListener == 0) {
        eng::Ref<UIMainForm> self(this);
        debugSwitchListener = debug.OnDebugSwitchChange.AddListener([self](bool enable) {
            if (UIMainForm* form = self.get()) form->OnDebugSwitchChange(enable);
        });
    }
    TLog::home_page_show();
    SetActive(btnTransport.get(), Flag(Constant::Setting::HasUnlockedTransportatioin));
    SetActive(btnSkin.get(), Flag(Constant::Setting::HasUnlockedSkin));
    SetActive(doubleRevenueButton.get(), Flag(Constant::Setting::HasUnlockedDoubleRevenue));
}

void UIMainForm::OnClose(bool isShutdown, const std::any& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    if (debugSwitchListener != 0) DebugHandler::Instance().OnDebugSwitchChange.RemoveListener(debugSwitchListener);
    // Back to 0 so that the next OnOpen subscribes again.
    debugSwitchListener = 0;
}

void UIMainForm::OnDebugSwitchChange(bool enable) { SetActive(m_btnGM.get(), enable); }

// The picture grows for 0.5 s, holds for 2 s, then shrinks and flies together for 0.5 s; the
// button grows for the last 0.5 s, so onDone comes after about 3.5 s. The button pointer is used
// without a test, so callers check it first.
void UIMainForm::Introduce(eng::Transform* button, int pictureAssetId, std::function<void()> onDone) {
    button->gameObject()->SetActive(true);
    // Zero scale keeps the active button out of sight until its own step at the end of the
    // sequence.
    button->set_localScale({0, 0, 0});
    // A lambda, so the button's tween is made on the path that uses it: alone without a picture,
    // or as the last step of the sequence.
    auto grownButton = [button] { return tween::Scale(button, 1.0f, GrowTime).SetEase(tween::Ease::OutBack); };

    std::shared_ptr<eng::Prefab> prefab =
        ResourceExtension::LoadAssetSync<eng::Prefab>(GameEntry::Resource(), pictureAssetId);
    eng::GameObject* picture = prefab && prefab->root() ? eng::Instantiate(*prefab->root(), transform()) : nullptr;
    if (!picture) {
        // Without the picture the button still grows in.
        GameLog().Error("Introduction picture missing, asset {0}", pictureAssetId);
        // onDone is still handed on here, after 0.5 s of growth; ShowSkinGuide relies on it to
        // leave the guide state.
        grownButton().SetTarget(button).OnComplete(std::move(onDone));
        return;
    }
    if (!picture->GetComponent<TransportGuideUI>())
        GameLog().Warning("Asset {0} has no TransportGuideUI", pictureAssetId);
    eng::Transform* pic = picture->transform();
    pic->set_localScale({0, 0, 0});
    eng::Ref<eng::GameObject> pictureRef(picture);
    tween::NewSequence()
        .Append(tween::Scale(pic, 1.0f, GrowTime).SetEase(tween::Ease::OutBack))
        .AppendInterval(IntroHoldTime)
        .Append(tween::Scale(pic, 0.0f, GrowTime).SetEase(tween::Ease::InBack))
        .Join(tween::Move(pic, button->position(), GrowTime).SetEase(tween::Ease::InBack))
        .Append(grownButton())
        .SetTarget(gameObject())
        .OnComplete([pictureRef, onDone = std::move(onDone)] {
            // The picture was created for this one sequence, so it goes at its end. onDone can be
            // empty, as ShowTransportGuide passes it, hence the test below.
            if (eng::GameObject* p = pictureRef.get()) eng::Destroy(p);
            if (onDone) onDone();
        });
}

void UIMainForm::ShowTransportGuide() {
    TransportButton* button = btnTransport.get();
    if (!button) {
        GameLog().Error("UIMainForm has no btnTransport");
        return;
    }
    Introduce(button->transform(), TransportGuideAssetId, {});
    // Called while the introduction is just starting, since Introduce does not wait for its
    // tweens.
    button->ShowGuide();
}

void UIMainForm::ShowSkinGuide() {
    auto backToPlay = [] {
        if (GameManager* level = GameManager::Instance()) level->SetGameState(GameState::Playing);
    };
    SkinButton* button = btnSkin.get();
    if (!button) {
        // Never leave the game stuck in the guide state.
        GameLog().Error("UIMainForm has no btnSkin");
        backToPlay();
        return;
    }
    Introduce(button->transform(), SkinGuideAssetId, backToPlay);
    button->ShowGuide();
}

// Grows the button as Introduce does, but with no picture and no onDone. The show event is logged
// even when the button is missing.
void UIMainForm::ShowDoubleRevenueButton() {
    if (DoubleRevenueButton* button = doubleRevenueButton.get()) {
        eng::Transform* t = button->transform();
        button->gameObject()->SetActive(true);
        t->set_localScale({0, 0, 0});
        tween::Scale(t, 1.0f, GrowTime).SetEase(tween::Ease::OutBack).SetTarget(t);
    }
    TLog::multiplicity_earning_show();
}

void UIMainForm::RefreshTransportButtonState() {
    if (TransportButton* button = btnTransport.get()) button->RefreshState();
}

void UIMainForm::RefreshSkinButtonState() {
    if (SkinButton* button = btnSkin.get()) button->RefreshState();
}

void UIMainForm::OnIAPStoreBtn() {
    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::IAPStoreUI, {}, true);
    TLog::iap_store_show();
}

// Without a user record the level is reported as 0.
void UIMainForm::OnBtnSettting() {
    TLog::Add("path_main", "main_setting_click", {BoxedValue(std::string("level")), BoxedValue(PlayerLevel())});
}

// Calls RegisterActorTypes and RegisterShopTypes too, so its caller need not register those groups
// itself.
void RegisterHudTypes() {
    RegisterActorTypes();
    eng::RegisterType<UIMainForm>();
    eng::RegisterType<UIFloatForm>();
    eng::RegisterType<UINormalGuide>();
    eng::RegisterType<SuccessDialog>();
    eng::RegisterType<FailDialog>();
    eng::RegisterType<CurrencyCell>();
    eng::RegisterType<DiamondCell>();
    eng::RegisterType<CurrencyGroup>();
    eng::RegisterType<ShopButton>();
    eng::RegisterType<TransportButton>();
    eng::RegisterType<SkinButton>();
    eng::RegisterType<DoubleRevenueButton>();
    eng::RegisterType<TransportGuideUI>();
    RegisterShopTypes();
}

void RegisterStartupFormTypes() { RegisterHudTypes(); }

}  // namespace RKGame
