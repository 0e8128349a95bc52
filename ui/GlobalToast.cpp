/*
 * Shows a text for a fixed time and then closes the form without outside help. OnOpen checks the
 * text and starts the timer and the scale-in; OnTimeUp replaces that tween with the scale-out,
 * whose completion calls Close. OnClose stops whatever is still running.
 */
#include "ui/GlobalToast.h"

#include <string>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

void GlobalToast::Reflect(eng::Reflector<GlobalToast>& r) {
    r.Field("rtAnim", &GlobalToast::rtAnim).Field("textLab", &GlobalToast::textLab);
}

void GlobalToast::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    const std::string* text = std::any_cast<std::string>(&userData);
    const char* const* literal = std::any_cast<const char*>(&userData);
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so both
    // kinds of text can be tried; a null literal counts as no text.
    if (!text && !(literal && *literal)) {
        GameLog("GlobalToast").Error("the user data is not a text; the toast closes");
        Close();
        return;
    }
    if (eng::Text* label = textLab.get()) label->set_text(text ? *text : std::string(*literal));
    m_Timer.Cancel();
    // The timer starts together with the scale-in, so of the 2.5 s about 2.15 s are at full size.
    m_Timer = eng::Timers::Once(this, ShowTime, [this] { OnTimeUp(); });
    m_Tween.Kill();
    if (eng::RectTransform* rt = rtAnim.get()) {
        rt->set_localScale({0, 0, 0});
        m_Tween = tween::Scale(rt, 1.0f, ScaleInTime);
    }
}

void GlobalToast::OnTimeUp() {
    m_Tween.Kill();
    eng::RectTransform* rt = rtAnim.get();
    if (!rt) {
        Close();
        return;
    }
    m_Tween = tween::Scale(rt, 0.0f, ScaleOutTime).OnComplete([this] { Close(); });
}

void GlobalToast::OnClose(bool isShutdown, const std::any& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    // The instance goes back to the pool: neither the timer nor the scale-out may reach its next life.
    m_Timer.Cancel();
    m_Tween.Kill();
}

}  // namespace RKGame
