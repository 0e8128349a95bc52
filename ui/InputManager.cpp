/*
 * Polls the pointer button and the escape key once per frame and raises gesture events. Update
 * handles press, hold, release and escape as exclusive branches, in that order. A press stores its
 * time and position, which the double-press, drag and slide checks measure against; LateUpdate
 * stores the pointer for the next frame's drag movement.
 */
#include "ui/InputManager.h"

#include "engine/Player.h"
#include "engine/ui/EventSystem.h"

namespace RKGame {

const std::vector<eng::Touch>* InputManager::touchs() const { return enabled() ? &eng::Input::touches() : nullptr; }

float InputManager::mouseScrollWheelAxis() const { return enabled() ? eng::Input::GetAxis("Mouse ScrollWheel") : 0.0f; }

eng::Vector3 InputManager::mousePosition() {
    if (enabled()) return eng::Input::mousePosition();
    mClickPosition = eng::Vector3();
    return {};
}

bool InputManager::GetKeyDown(eng::KeyCode code) const { return enabled() && eng::Input::GetKeyDown(code); }
bool InputManager::GetKey(eng::KeyCode code) const { return enabled() && eng::Input::GetKey(code); }
bool InputManager::GetKeyUp(eng::KeyCode code) const { return enabled() && eng::Input::GetKeyUp(code); }

eng::Vector2 InputManager::GetMoveDelta() const {
    return eng::Input::touchCount() > 0 ? eng::Input::GetTouch(0).deltaPosition : eng::Vector2();
}

bool InputManager::PointerOverUI() {
    eng::EventSystem* es = eng::EventSystem::current();
    // Without an event system no UI can cover the pointer, so the press counts as one on the
    // scene.
    if (!es) return false;
    if (es->IsPointerOverGameObject(-1)) return true;
    for (const eng::Touch& t : eng::Input::touches())
        if (es->IsPointerOverGameObject(t.fingerId)) return true;
    return false;
}

bool InputManager::IsDoubleClick() {
    const float now = eng::Time::realtimeSinceStartup();
    const eng::Vector3 pointer = mousePosition();
    const bool result = now - mPreClickTime < DOUBLE_CLICK_GAP &&
                        eng::Vector3::Distance(mClickPosition, pointer) < DOUBLE_CLICK_DISTANCE;
    // Presses at 10.0 s and 10.2 s, 5 pixels apart, make a double press. The time then becomes 0,
    // so a third press at 10.3 s counts as a single one.
    mPreClickTime = result ? 0.0f : now;
    mClickPosition = pointer;
    return result;
}

bool InputManager::CheckDrag(eng::Vector2& direction) {
    const eng::Vector3 d = mousePosition() - mClickPosition;
    const eng::Vector2 planar(d.x, d.y);
    direction = planar.normalized();
    // The pointer must get more than 50 pixels away within 0.35 s of the press; a slower movement
    // starts no drag, and a later release makes no slide.
    return d.magnitude() > DRAG_DISTANCE && eng::Time::realtimeSinceStartup() - mPreClickTime < DOUBLE_CLICK_GAP;
}

void InputManager::Update() {
    if (eng::Input::GetButtonDown("Fire1")) {
        mIsDraging = false;
        // IsDoubleClick runs first because it also records the press. A press over the UI raises
        // no mouseDown, yet its time and position are stored.
        if (IsDoubleClick())
            doubleClick.Invoke();
        else if (!PointerOverUI())
            mouseDown.Invoke();
    } else if (eng::Input::GetButton("Fire1")) {
        eng::Vector2 dir;
        // The frame that detects the drag raises only mouseDragStart; movement is reported from
        // the next held frame on.
        if (mIsDraging) {
            eng::Vector3 delta = mousePosition() - mPreMousePosition;
            mouseDrag.Invoke(eng::Vector2(delta.x, delta.y));
        } else if (CheckDrag(dir)) {
            mIsDraging = true;
            mouseDragStart.Invoke();
        }
        mouseHover.Invoke();
    } else if (eng::Input::GetButtonUp("Fire1")) {
        mIsDraging = false;
        eng::Vector2 dir;
        if (CheckDrag(dir)) mouseSlide.Invoke(dir);
        mouseUp.Invoke();
    } else if (eng::Input::GetKeyDown(eng::KeyCode::Escape)) {
        escapeClick.Invoke();
    }
}

// Saved after Update has used the old value, so the difference there spans one frame.
void InputManager::LateUpdate() { mPreMousePosition = mousePosition(); }

}  // namespace RKGame
