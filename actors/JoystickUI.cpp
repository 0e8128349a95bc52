/*
 * Publishes the base and knob references to reflection under their member names.
 */
#include "actors/JoystickUI.h"

#include "engine/ui/RectTransform.h"

namespace RKGame {

void JoystickUI::Reflect(eng::Reflector<JoystickUI>& r) {
    r.Field("joystickBase", &JoystickUI::joystickBase).Field("joystickKnob", &JoystickUI::joystickKnob);
}

}  // namespace RKGame
