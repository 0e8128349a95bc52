/*
 * Shows, moves and hides the ring and knob of the touch joystick. Input arrives in screen pixels
 * and is converted to canvas units before it is applied. The short forms of Show and Move look up
 * the current sizes and pass them to the longer ones, which do the work with the sizes they are
 * given.
 */
#include "world/actors/JoystickUI.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/UIComponent.h"
#include "shell/GameEntry.h"

namespace RKGame {

namespace {
// Scales each axis by the ratio of canvas to screen: pixel 540 on a screen 1080 wide becomes 360
// on a canvas 720 wide. An empty screen size returns the input unchanged, which avoids a division
// by zero.
eng::Vector2 ToCanvas(eng::Vector2 pixels, eng::Vector2 canvasSize, eng::Vector2 screenSize) {
    if (screenSize.x <= 0 || screenSize.y <= 0) return pixels;
    return eng::Vector2(canvasSize.x * pixels.x / screenSize.x, canvasSize.y * pixels.y / screenSize.y);
}
}  // namespace

void JoystickUI::Reflect(eng::Reflector<JoystickUI>& r) {
    r.Field("joystickBase", &JoystickUI::joystickBase).Field("joystickKnob", &JoystickUI::joystickKnob);
}

eng::Vector2 JoystickUI::ScreenSize() {
    return eng::Vector2(static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height()));
}

eng::Vector2 JoystickUI::CanvasSize() {
    if (gf::UIComponent* ui = GameEntry::UI())
        if (ui->MainCanvasCount() > 0)
            if (eng::Canvas* canvas = ui->MainCanvas(0))
                if (auto* rt = dynamic_cast<eng::RectTransform*>(canvas->transform())) {
                    eng::Rect r = rt->rect();
                    return eng::Vector2(r.width, r.height);
                }
    // With the screen size as fallback, ToCanvas leaves positions as they are.
    return ScreenSize();
}

void JoystickUI::Show(eng::Vector2 position) { Show(position, CanvasSize(), ScreenSize()); }

// Shrinks but never enlarges: a ring 400 wide with a limit of 200 gets 0.5, and one within the
// limit keeps 1. The shorter canvas side sets the limit.
float JoystickUI::RingScale(float ringWidth, eng::Vector2 canvasSize) {
    const float widest = MaxRingShare * std::min(canvasSize.x, canvasSize.y);
    return ringWidth > widest && widest > 0 ? widest / ringWidth : 1.0f;
}

void JoystickUI::Show(eng::Vector2 position, eng::Vector2 canvasSize, eng::Vector2 screenSize) {
    gameObject()->SetActive(true);
    eng::RectTransform* ring = joystickBase.get();
    if (!ring) return;
    ring->gameObject()->SetActive(true);
    ring->set_anchoredPosition(ToCanvas(position, canvasSize, screenSize));
    // A canvas matched to the width is short in landscape: the ring shrinks to keep to the screen.
    const float scale = RingScale(ring->rect().width, canvasSize);
    ring->set_localScale({scale, scale, 1});
    // The knob starts centred, or it would keep its place from the last drag.
    if (eng::RectTransform* knob = joystickKnob.get()) knob->set_anchoredPosition(eng::Vector2(0, 0));
}

void JoystickUI::Move(eng::Vector2 delta) { Move(delta, CanvasSize(), ScreenSize()); }

void JoystickUI::Move(eng::Vector2 delta, eng::Vector2 canvasSize, eng::Vector2 screenSize) {
    eng::RectTransform* knob = joystickKnob.get();
    if (!knob) return;
    eng::Vector2 v = ToCanvas(delta, canvasSize, screenSize);
    if (eng::RectTransform* ring = joystickBase.get()) {
        const float scale = ring->localScale().x > 0 ? ring->localScale().x : 1.0f;
        v = eng::Vector2(v.x / scale, v.y / scale);  // the knob moves in the ring's own units
        const float reach = ring->rect().width * 0.5f;
        const float len = std::sqrt(v.x * v.x + v.y * v.y);
        // Beyond the ring's edge the knob keeps its direction and stops at the rim: with a reach
        // of 100, a drag of (300, 400) has length 500 and becomes (60, 80).
        if (len > reach && len > 0) v = eng::Vector2(v.x * reach / len, v.y * reach / len);
    }
    knob->set_anchoredPosition(v);
}

// Switches off both the ring and this object; Show switches both on again.
void JoystickUI::Hide() {
    if (eng::RectTransform* ring = joystickBase.get()) ring->gameObject()->SetActive(false);
    gameObject()->SetActive(false);
}

}  // namespace RKGame
