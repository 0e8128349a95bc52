#pragma once
// Gestures from the primary pointer button and the keyboard: press, double press, hold, drag start,
// drag, release, slide (a quick flick) and the escape key. Positions in pixels, origin bottom-left.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/input/Input.h"
#include "engine/ui/UiEvent.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

/// Reached through MonoSingleton<InputManager>::Instance(): its own persistent object, made on first use.
class InputManager : public MonoSingleton<InputManager> {
    ENG_TYPE(InputManager, MonoSingleton<InputManager>)

public:
    static constexpr float DOUBLE_CLICK_GAP = 0.35f;    ///< seconds, press to press and press to drag
    static constexpr float DOUBLE_CLICK_DISTANCE = 20;  ///< pixels between the presses of a double press
    static constexpr float DRAG_DISTANCE = 50;          ///< pixels from the press point to drag or slide

    eng::UiEvent<> doubleClick;
    eng::UiEvent<> mouseDown;
    eng::UiEvent<> mouseUp;
    eng::UiEvent<> mouseHover;
    eng::UiEvent<> mouseDragStart;
    eng::UiEvent<eng::Vector2> mouseDrag;   ///< movement since the last frame
    eng::UiEvent<eng::Vector2> mouseSlide;  ///< unit direction from the press point
    eng::UiEvent<> escapeClick;

    /// The current touches while enabled, else null.
    const std::vector<eng::Touch>* touchs() const;
    float mouseScrollWheelAxis() const;
    /// The pointer while enabled; while disabled zero, and the press point is forgotten.
    eng::Vector3 mousePosition();
    bool GetKeyDown(eng::KeyCode code) const;
    bool GetKey(eng::KeyCode code) const;
    bool GetKeyUp(eng::KeyCode code) const;
    void SetEnable(bool enable) { set_enabled(enable); }
    /// The first touch's movement since the last frame; zero without touches.
    eng::Vector2 GetMoveDelta() const;
    void Init() {}

    void Update() override;
    void LateUpdate() override;

private:
    bool IsDoubleClick();
    bool CheckDrag(eng::Vector2& direction);
    static bool PointerOverUI();

    eng::Vector3 mClickPosition;
    float mPreClickTime = 0;
    eng::Vector3 mPreMousePosition;
    bool mIsDraging = false;
};

}  // namespace RKGame
