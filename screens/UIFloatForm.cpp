/*
 * When the form opens, it gives its joystick visuals to the current Joystick instance and leaves
 * them hidden.
 */
#include "screens/UIFloatForm.h"

#include "world/actors/Joystick.h"
#include "world/actors/JoystickUI.h"
#include "engine/GameObject.h"
#include "shell/GameLog.h"

namespace RKGame {

void UIFloatForm::Reflect(eng::Reflector<UIFloatForm>& r) { r.Field("joystickUI", &UIFloatForm::joystickUI); }

void UIFloatForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    JoystickUI* visuals = joystickUI.get();
    if (!visuals) {
        GameLog().Error("UIFloatForm has no joystickUI");
        return;
    }
    // With no Joystick instance the hand-over is skipped, but the visuals are still hidden below.
    if (Joystick* joystick = Joystick::Instance()) joystick->joystickUI = visuals;
    visuals->gameObject()->SetActive(false);
}

}  // namespace RKGame
