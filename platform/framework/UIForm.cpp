/*
 * Passes the form manager's calls on to the game's logic component while keeping the form's own
 * serial id, group and depth. OnInit ties the form to the logic on its object at the first open,
 * and the later calls go through that stored link. OnRecycle clears the per-open fields, and the
 * next OnInit fills them again.
 */
#include "framework/UIForm.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "framework/Log.h"
#include "framework/UIFormLogic.h"

namespace gf {
namespace {

// A throwing hook is logged and the form manager goes on with the next step.
template <class Fn>
void CallLogic(UIFormLogic* logic, Fn&& fn) {
    // Without logic the call does nothing, so a form whose asset has none still opens and closes.
    if (logic) eng::SafeInvoke([&] { fn(*logic); });
}

}  // namespace

UIFormLogic* UIForm::Logic() const { return logic_.get(); }

void UIForm::OnInit(int serialId, const std::string& assetName, gf::UIGroup* group, bool pauseCoveredUIForm,
                    bool isNewInstance, const std::any& userData) {
    serialId_ = serialId;
    assetName_ = assetName;
    group_ = group;
    depthInUIGroup_ = 0;
    pauseCoveredUIForm_ = pauseCoveredUIForm;
    // A reused instance stops here: it keeps the logic found at its first open, and the logic's
    // OnInit does not run a second time.
    if (!isNewInstance) return;
    UIFormLogic* logic = GetComponent<UIFormLogic>();
    logic_ = logic;
    if (!logic) {
        Log::Error("UI form '{0}' can not get UI form logic.", assetName);
        return;
    }
    // The back link is set before the hook runs, so the logic can already reach its form inside
    // OnInit.
    logic->form_ = this;
    CallLogic(logic, [&](UIFormLogic& l) { l.OnInit(userData); });
}

void UIForm::OnRecycle() {
    // The hook runs before the fields are cleared and can still read the serial id and group of
    // the form that closed.
    CallLogic(Logic(), [](UIFormLogic& l) { l.OnRecycle(); });
    serialId_ = 0;
    group_ = nullptr;
    depthInUIGroup_ = 0;
}

void UIForm::OnOpen(const std::any& userData) {
    CallLogic(Logic(), [&](UIFormLogic& l) { l.OnOpen(userData); });
}

void UIForm::OnClose(bool isShutdown, const std::any& userData) {
    CallLogic(Logic(), [&](UIFormLogic& l) { l.OnClose(isShutdown, userData); });
}

void UIForm::OnPause() {
    CallLogic(Logic(), [](UIFormLogic& l) { l.OnPause(); });
}

void UIForm::OnResume() {
    CallLogic(Logic(), [](UIFormLogic& l) { l.OnResume(); });
}

void UIForm::OnCover() {
    CallLogic(Logic(), [](UIFormLogic& l) { l.OnCover(); });
}

void UIForm::OnReveal() {
    CallLogic(Logic(), [](UIFormLogic& l) { l.OnReveal(); });
}

void UIForm::OnRefocus(const std::any& userData) {
    CallLogic(Logic(), [&](UIFormLogic& l) { l.OnRefocus(userData); });
}

void UIForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    CallLogic(Logic(), [&](UIFormLogic& l) { l.OnUpdate(elapseSeconds, realElapseSeconds); });
}

void UIForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
    depthInUIGroup_ = depthInUIGroup;
    CallLogic(Logic(), [&](UIFormLogic& l) { l.OnDepthChanged(uiGroupDepth, depthInUIGroup); });
}

}  // namespace gf
