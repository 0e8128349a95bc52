/*
 * Clears the pressed state, then hides the visuals if still referenced.
 */
#include "actors/Joystick.h"

#include "engine/GameObject.h"

namespace RKGame {

void Joystick::StopBossMoving() {
    pressed = false;
    if (JoystickUI* ui = joystickUI.get()) ui->gameObject()->SetActive(false);
}

}  // namespace RKGame
