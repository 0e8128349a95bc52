#pragma once
// The joystick's visuals: a base ring and the knob that follows the finger.
#include "engine/Component.h"
#include "engine/Object.h"

namespace eng {
class RectTransform;
}

namespace RKGame {

class JoystickUI : public eng::Component {
    ENG_TYPE(JoystickUI, eng::Component)

public:
    static void Reflect(eng::Reflector<JoystickUI>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<eng::RectTransform> joystickBase;
    eng::Ref<eng::RectTransform> joystickKnob;
};

}  // namespace RKGame
