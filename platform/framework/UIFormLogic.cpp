/*
 * Holds a form's open and visible flags and turns open, close, pause and resume into showing or
 * hiding its object. Visibility changes go through SetVisible, which acts only between OnOpen and
 * OnClose.
 */
#include "framework/UIFormLogic.h"

#include "engine/GameObject.h"
#include "framework/Log.h"
#include "framework/UIForm.h"

namespace gf {

gf::UIForm* UIFormLogic::UIForm() const { return form_; }

void UIFormLogic::SetVisible(bool visible) {
    if (!available_) {
        Log::Warning("UI form '{0}' is not available.", gameObject() ? gameObject()->name() : std::string());
        return;
    }
    if (visible_ == visible) return;
    visible_ = visible;
    InternalSetVisible(visible);
}

void UIFormLogic::InternalSetVisible(bool visible) {
    if (gameObject()) gameObject()->SetActive(visible);
}

void UIFormLogic::OnInit(const std::any&) { cachedTransform_ = transform(); }

void UIFormLogic::OnRecycle() {}

void UIFormLogic::OnOpen(const std::any&) {
    available_ = true;
    // A pooled instance comes back hidden.
    visible_ = gameObject() && gameObject()->activeSelf();
    // This must follow the available flag, or it would be refused. An object that is already
    // active counts as visible, so InternalSetVisible is skipped for it.
    SetVisible(true);
}

void UIFormLogic::OnClose(bool, const std::any&) {
    // Hiding comes first, because SetVisible refuses once the form is unavailable.
    SetVisible(false);
    available_ = false;
}

void UIFormLogic::OnPause() { SetVisible(false); }

void UIFormLogic::OnResume() { SetVisible(true); }

void UIFormLogic::OnCover() {}

void UIFormLogic::OnReveal() {}

void UIFormLogic::OnRefocus(const std::any&) {}

void UIFormLogic::OnUpdate(float, float) {}

void UIFormLogic::OnDepthChanged(int, int) {}

}  // namespace gf
