/*
 * Runs the loading spinner and closes its form on a time-out or after a requested delay. OnOpen
 * reads the time-out and starts the timer and the spin; DelayClose finds the form and starts a
 * routine that waits and then closes it. OnClose stops the routine, the timer and the spin, so
 * none of them outlives the opening.
 */
#include "ui/LoadingUI.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {

tween::Tween SpinForever(eng::GameObject* spinner) {
    if (!spinner) return {};
    eng::Transform* t = spinner->transform();
    // Each spin begins from the same upright pose, whatever angle an earlier one stopped at.
    t->set_localRotation(eng::Quaternion::identity());
    return tween::RotateAdd(t, {0, 0, -360}, LoadingUI::TurnTime).SetEase(tween::Ease::Linear).SetLoops(-1);
}

void LoadingUI::Reflect(eng::Reflector<LoadingUI>& r) {
    r.Field("loading", &LoadingUI::loading).Field("during", &LoadingUI::during);
}

void LoadingUI::DelayClose(float delay) {
    auto* form = UIComponentExtend::GetUIForm<LoadingUI>(GameEntry::UI(), UIFormType::LoadingUI);
    if (form && form->Available()) form->RequestDelayClose(delay);
}

void LoadingUI::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    if (const float* seconds = std::any_cast<float>(&userData)) {
        during = *seconds;
    } else {
        if (userData.has_value())
            GameLog("LoadingUI").Error("the time-out is not a float; the form stays until it is closed");
        during = NoTimeout;
    }
    timer.Cancel();
    // NoTimeout is the largest float, so the comparison fails for it and no timer is made.
    if (during < NoTimeout) timer = eng::Timers::Once(this, during, [this] { Close(); });
    m_Spin.Kill();
    m_Spin = SpinForever(loading.get());
}

void LoadingUI::RequestDelayClose(float delay) {
    // The first request stands: if 1 s is asked for and then 3 s while it runs, the form closes
    // after the 1 s.
    if (mCloseCorout.IsRunning()) return;
    mCloseCorout = StartCoroutine(DelayCloseCo(delay));
}

eng::Routine LoadingUI::DelayCloseCo(float delay) {
    co_await eng::WaitRealSeconds(delay);
    // Cleared before Close, so that an OnClose that follows finds no running routine and does not
    // stop the one it is called from.
    mCloseCorout = {};
    Close();
}

void LoadingUI::OnClose(bool isShutdown, const std::any& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    if (mCloseCorout.IsRunning()) StopCoroutine(mCloseCorout);
    mCloseCorout = {};
    timer.Cancel();
    timer = {};
    // Every opening starts its own spin: the old one must not pile up.
    m_Spin.Kill();
}

void LoadingSpinnerDialog::Reflect(eng::Reflector<LoadingSpinnerDialog>& r) {
    r.Field("loading", &LoadingSpinnerDialog::loading);
}

void LoadingSpinnerDialog::Start() {
    BaseDialog::Start();
    SpinForever(loading.get());
}

}  // namespace RKGame
