#pragma once
// The float form (10997) over the play field: it carries the joystick's visuals and hands them to
// the joystick, which shows them while the player touches the screen.
#include "engine/Object.h"
#include "ui/UGuiForm.h"

namespace RKGame {

class JoystickUI;

class UIFloatForm : public UGuiForm {
    ENG_TYPE(UIFloatForm, UGuiForm)

public:
    static void Reflect(eng::Reflector<UIFloatForm>& r);
    void OnOpen(const std::any& userData) override;

    eng::Ref<JoystickUI> joystickUI;
};

}  // namespace RKGame
