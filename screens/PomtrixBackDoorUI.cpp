/*
 * Counts taps in state shared by the whole class and opens the form on the last tap of a quick
 * series. An open form then runs a one-shot timer to Close, which both opening and closing cancel.
 */
#include "screens/PomtrixBackDoorUI.h"

#include "data/TimeUtils.h"
#include "shell/GameEntry.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIFormType.h"

namespace RKGame {

void PomtrixBackDoorUI::Reflect(eng::Reflector<PomtrixBackDoorUI>& r) {
    r.Method("OnQuickClick", &PomtrixBackDoorUI::Tap);
}

void PomtrixBackDoorUI::OnQuickClick() {
    const int64_t now = TimeUtils::NowTimeStampMills();
    // The window runs from the first tap and does not slide: with a start of 10000, a tap at 11500
    // still counts, while one at 11501 begins a new series as tap 1.
    if (now - beginClickstamp > during) {
        currentTimes = 0;
        beginClickstamp = now;
    }
    if (++currentTimes >= clickTimes) {
        currentTimes = 0;
        UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::PomtrixBackDoor, {}, true);
    }
}

void PomtrixBackDoorUI::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    closeTimer.Cancel();
    eng::Ref<PomtrixBackDoorUI> self(this);
    closeTimer = eng::Timers::Once(this, OpenSeconds, [self] {
        if (PomtrixBackDoorUI* me = self.get()) me->Close();
    });
}

void PomtrixBackDoorUI::OnClose(bool isShutdown, const std::any& userData) {
    closeTimer.Cancel();
    UGuiForm::OnClose(isShutdown, userData);
}

}  // namespace RKGame
