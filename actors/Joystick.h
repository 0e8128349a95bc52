#pragma once
// The touch joystick that steers the boss. For now it holds its visuals and can be released; the
// steering itself comes with the boss.
#include "actors/JoystickUI.h"
#include "engine/Object.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

class Joystick : public MonoSingleton<Joystick> {
    ENG_TYPE(Joystick, MonoSingleton<Joystick>)

public:

    /// Set by the float form when it opens.
    eng::Ref<JoystickUI> joystickUI;

    /// Releases the joystick whatever its state and hides its visuals.
    void StopBossMoving();
    bool IsPressed() const { return pressed; }

private:
    bool pressed = false;
};

}  // namespace RKGame
