#pragma once
// The toast (form 10004): one line of text that scales in, stays 2.5 s of game time, scales out and
// closes itself. The text is the form's user data.
#include <any>

#include "engine/Player.h"
#include "tween/Tween.h"
#include "ui/UGuiForm.h"

namespace eng {
class RectTransform;
class Text;
}  // namespace eng

namespace RKGame {

class GlobalToast : public UGuiForm {
    ENG_TYPE(GlobalToast, UGuiForm)

public:
    static constexpr float ShowTime = 2.5f;
    static constexpr float ScaleInTime = 0.35f;
    static constexpr float ScaleOutTime = 0.25f;

    static void Reflect(eng::Reflector<GlobalToast>& r);

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    eng::Text* TextLab() const { return textLab.get(); }
    eng::RectTransform* RtAnim() const { return rtAnim.get(); }

private:
    void OnTimeUp();

    eng::Ref<eng::RectTransform> rtAnim;  ///< scaled in and out
    eng::Ref<eng::Text> textLab;
    eng::TimerHandle m_Timer;
    tween::Tween m_Tween;
};

}  // namespace RKGame
