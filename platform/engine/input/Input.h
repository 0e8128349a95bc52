#pragma once
// Touches, mouse and keyboard as seen by game code during a frame. The host (or a test) injects raw
// events between frames; they take effect in the Input phase at the start of the next frame, so every
// reader in that frame sees the same state. Positions are in pixels, origin bottom-left.
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  ///< movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;  ///< quick taps at about the same place count up
};

enum class KeyCode {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow,
    RightArrow,
    LeftArrow,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    RightShift = 303,
    LeftShift,
    RightControl,
    LeftControl,
    RightAlt,
    LeftAlt,
    Mouse0 = 323,
    Mouse1,
    Mouse2,  ///< the mouse buttons read as keys
};

/// Raw events for the next frame. Within one frame the events apply in the order given; a release
/// that follows a press of the same finger, button or key in that frame waits for the next frame, so
/// a press is always seen for at least one frame.
class InputInjector {
public:
    InputInjector& TouchDown(int fingerId, Vector2 position);
    InputInjector& TouchMove(int fingerId, Vector2 position);
    InputInjector& TouchUp(int fingerId);
    InputInjector& TouchCancel(int fingerId);
    InputInjector& MouseMove(Vector2 position);
    InputInjector& MouseButton(int button, bool down);  ///< 0 left, 1 right, 2 middle
    InputInjector& Scroll(float dy) { return Scroll(Vector2(0, dy)); }
    InputInjector& Scroll(Vector2 delta);
    InputInjector& Key(KeyCode key, bool down);
};

class Input {
public:
    /// Queues events for the next frame of the current player.
    static InputInjector& Inject();

    static int touchCount();
    /// The i-th current touch (0 = the oldest); a default touch with an error for a bad index.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported() { return true; }
    static bool multiTouchEnabled();
    /// When off, only the first finger down is tracked until it lifts.
    static void set_multiTouchEnabled(bool enabled);
    static bool simulateMouseWithTouches();
    /// When on (the default, as on phones) the first finger also moves the mouse and holds button 0.
    static void set_simulateMouseWithTouches(bool simulate);

    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();      ///< a key or mouse button is held
    static bool anyKeyDown();  ///< a key or mouse button went down this frame

    /// Virtual buttons: "Fire1" (mouse 0 or any touch), "Fire2" (mouse 1), "Fire3" (mouse 2),
    /// "Jump" (space), "Submit" (return), "Cancel" (escape).
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    /// Axes without smoothing: "Horizontal", "Vertical" (arrows and WASD, -1..1), "Mouse X",
    /// "Mouse Y" (mouse movement this frame, a tenth of a pixel per unit), "Mouse ScrollWheel".
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name) { return GetAxis(name); }
};

}  // namespace eng
