/*
 * Drives a dialog through opening and closing with one tween for the scale and one for the mask,
 * and registers the dialog classes with the engine. OnInit saves and clears the scroll flags once
 * per instance, and OnCompleteScale hands them back after the growth, on Close or in OnClose,
 * whichever comes first. Close only starts the shrink; its callback closes the form through
 * UGuiForm. Old tweens are killed before new ones start, since their callbacks act on this object.
 */
#include "ui/BaseDialog.h"

#include "data/LocalizationText.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "ui/CheckNetwalkDialog.h"
#include "ui/GeneralRewardDialog.h"
#include "ui/GlobalToast.h"
#include "ui/LoadingUI.h"
#include "ui/ScoreGuideUI.h"
#include "ui/SelectionDialogUI.h"
#include "ui/UICommonDialog.h"
#include "ui/UpdateResourceForm.h"

namespace RKGame {

void RegisterDialogTypes() {
    RegisterLocalizationTypes();  // the prefabs' texts
    eng::RegisterType<BaseDialog>();
    eng::RegisterType<GlobalToast>();
    eng::RegisterType<UICommonDialog>();
    eng::RegisterType<SelectionDialogUI>();
    eng::RegisterType<GeneralRewardDialog>();
    eng::RegisterType<LoadingUI>();
    eng::RegisterType<LoadingSpinnerDialog>();
    eng::RegisterType<CheckNetwalkDialog>();
    eng::RegisterType<UpdateResourceForm>();
    eng::RegisterType<ScoreGuideUI>();
}

void BaseDialog::Reflect(eng::Reflector<BaseDialog>& r) {
    // The cast selects the overload without arguments, because the header also brings the base
    // class's Close overloads into scope.
    r.Field("maskBg", &BaseDialog::maskBg)
        .Field("panel", &BaseDialog::panel)
        .Field("maskBgAlpha", &BaseDialog::maskBgAlpha)
        .Method("Close", static_cast<void (BaseDialog::*)()>(&BaseDialog::Close));
}

eng::Transform* BaseDialog::ScaleTarget() const {
    if (eng::Transform* p = panel.get()) return p;
    return transform();
}

void BaseDialog::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    // Must be read before OnOpen clears the mask's colour, as this is the alpha the fade aims for.
    if (eng::Image* mask = maskBg.get()) maskBgAlpha = mask->color().a;
    if (!isInit) {
        scrollRects.clear();
        scrollRectBaseDialogDatas.clear();
        for (eng::ScrollRect* s : gameObject()->GetComponentsInChildren<eng::ScrollRect>(false)) {
            scrollRects.emplace_back(s);
            // Saved before the flags are cleared, at the same index as the scroll area, which is
            // how OnCompleteScale pairs them.
            scrollRectBaseDialogDatas.emplace_back(s->vertical, s->horizontal);
            s->vertical = false;
            s->horizontal = false;
        }
        isInit = true;
    }
}

void BaseDialog::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    KillTweens();
    m_Closing = false;
    eng::Transform* target = ScaleTarget();
    target->set_localScale({0, 0, 0});
    m_ScaleTween = tween::Scale(target, {1, 1, 1}, ScaleInTime).SetEase(tween::Ease::OutBack).OnComplete([this] {
        OnCompleteScale();
    });
    if (eng::Image* mask = maskBg.get()) {
        mask->set_color(eng::Color::clear());
        m_MaskTween = tween::Fade(mask, maskBgAlpha, ScaleInTime);
    }
}

// Harmless to call repeatedly: the emptied list makes later calls do nothing. Scroll areas whose
// reference is gone are skipped.
void BaseDialog::OnCompleteScale() {
    for (size_t i = 0; i < scrollRects.size() && i < scrollRectBaseDialogDatas.size(); ++i) {
        if (eng::ScrollRect* s = scrollRects[i].get()) {
            s->vertical = scrollRectBaseDialogDatas[i].vertical;
            s->horizontal = scrollRectBaseDialogDatas[i].horizontal;
        }
    }
    scrollRects.clear();
}

void BaseDialog::Close() {
    if (m_Closing || !Available()) return;
    m_Closing = true;
    KillTweens();
    // Cut short by a close: the scroll areas must not stay frozen.
    OnCompleteScale();
    eng::Transform* target = ScaleTarget();
    // A close during the growth jumps to full size first, so the shrink always runs over the same
    // range.
    target->set_localScale({1, 1, 1});
    m_ScaleTween = tween::Scale(target, {0, 0, 0}, ScaleOutTime).SetEase(tween::Ease::InBack).OnComplete([this] {
        // Cleared before the base class closes the form, so the dialog no longer counts as closing
        // when that begins.
        m_Closing = false;
        UGuiForm::Close(true);
    });
    if (eng::Image* mask = maskBg.get()) {
        mask->set_color(eng::Color(0, 0, 0, maskBgAlpha));
        m_MaskTween = tween::Fade(mask, 0.0f, ScaleOutTime);
    }
}

void BaseDialog::OnClose(bool isShutdown, const std::any& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    // Closed by id while growing or shrinking: nothing of this life may touch the next one.
    KillTweens();
    OnCompleteScale();
    m_Closing = false;
}

void BaseDialog::KillTweens() {
    m_ScaleTween.Kill();
    m_MaskTween.Kill();
}

}  // namespace RKGame
