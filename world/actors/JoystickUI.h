#pragma once
// The joystick's visuals: a base ring and the knob that follows the finger. The ring is anchored at
// the canvas's lower-left corner, so its anchored position in canvas units is the touch position.
#include "engine/Component.h"
#include "engine/Math.h"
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

    /// Shows the ring at a screen position (pixels) with the knob centred.
    void Show(eng::Vector2 position);
    void Show(eng::Vector2 position, eng::Vector2 canvasSize, eng::Vector2 screenSize);
    /// Puts the knob at a drag of `delta` pixels, kept within half the ring's width.
    void Move(eng::Vector2 delta);
    void Move(eng::Vector2 delta, eng::Vector2 canvasSize, eng::Vector2 screenSize);
    void Hide();

    /// The ring is never wider than this share of the canvas's shorter side.
    static constexpr float MaxRingShare = 0.3f;
    /// The ring's scale on a canvas of that size: 1, or less where the ring would be too wide.
    static float RingScale(float ringWidth, eng::Vector2 canvasSize);

    /// The first main canvas's size; the screen's when there is none.
    static eng::Vector2 CanvasSize();
    static eng::Vector2 ScreenSize();
};

}  // namespace RKGame
