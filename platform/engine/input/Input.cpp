/*
 * Collects raw input events and turns them, once per frame, into the state that game code reads.
 * InputInjector's methods append to the queue in InputState, and Advance, registered for the Input
 * phase, drains it: it first clears last frame's edges and finished touches, then applies events
 * in order, then derives touch movement, the simulated mouse and Fire1, and finally publishes the
 * touch list. The Input getters read the result without changing it. An event that would hide a
 * press or a lift within a single frame is put back for the next one.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Screen.h"

namespace eng {
namespace {

constexpr float kTapInterval = 0.5f;  // seconds between taps that still count as one multi-tap
constexpr float kTapRadiusInches = 0.25f;
constexpr int kMouseButtons = 3;

struct Event {
    enum Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseButton, Scroll, Key } kind;
    int id = 0;  ///< finger, button or key
    Vector2 value;
    bool down = false;

    /// One number per finger, button or key, for keeping a control's events in order.
    int64_t control() const {
        // The kind sits above the low 32 bits so that equal ids do not collide: finger 1 is 2^32 +
        // 1 and button 1 is 2^33 + 1. Mouse moves and scrolls yield -1, which Advance takes as
        // having no order to keep.
        switch (kind) {
            case TouchDown:
            case TouchMove:
            case TouchUp:
            case TouchCancel: return (int64_t(1) << 32) + id;
            case MouseButton: return (int64_t(2) << 32) + id;
            case Key: return (int64_t(3) << 32) + id;
            default: return -1;
        }
    }
};

// held is the lasting level; down and up are edges that Advance clears at the start of each frame.
struct Control {
    bool held = false, down = false, up = false;
};

struct TouchRecord {
    Touch touch;
    Vector2 frameStart;  ///< where the finger was when this frame began
};

struct InputState : PlayerService {
    InputState() {
        Player::Get().AddSystem(FramePhase::Input, [this] { Advance(); });
    }

    InputInjector injector;
    std::vector<Event> queue;

    // records is the working set that events change. view is the copy handed to game code, rebuilt
    // at the end of Advance.
    std::vector<TouchRecord> records;
    std::vector<Touch> view;
    std::set<int> ignoredFingers;  ///< fingers refused while multi-touch is off
    bool multiTouch = true;
    bool simulateMouse = true;
    int mouseFinger = -1;  ///< the finger driving the mouse, -1 for none

    Vector2 mouse, mouseFrameStart, scroll;
    std::array<Control, kMouseButtons> buttons;
    // An entry appears with the first event for its key. Lookups use find, so asking about a key
    // does not add one.
    std::unordered_map<int, Control> keys;
    // Kept apart from button 0 because Fire1 also follows touches; its edges come from comparing
    // its level with the previous frame's.
    bool fire1Held = false, fire1Down = false, fire1Up = false;

    struct {
        Vector2 position;
        // Far enough in the past that the first touch cannot count as the continuation of a tap.
        double time = -1e9;
        int count = 0;
    } lastTap;
    std::set<std::string, std::less<>> reportedNames;

    // The pointer goes into records, so it must not be kept across a push_back or an erase.
    TouchRecord* Find(int finger) {
        for (auto& r : records)
            if (r.touch.fingerId == finger) return &r;
        return nullptr;
    }

    void Advance() {
        // Touches that ended last frame have been visible for that whole frame and can go now.
        // Removing them also lets their finger ids start new touches in this frame.
        std::erase_if(records, [](const TouchRecord& r) {
            return r.touch.phase == TouchPhase::Ended || r.touch.phase == TouchPhase::Canceled;
        });
        for (auto& r : records) {
            r.frameStart = r.touch.position;
            r.touch.phase = TouchPhase::Stationary;
        }
        for (auto& b : buttons) b.down = b.up = false;
        for (auto& [code, k] : keys) k.down = k.up = false;
        scroll = {};
        // Taken before any event applies, so the mouse axes measure exactly this frame's movement.
        mouseFrameStart = mouse;

        std::vector<Event> events;
        events.swap(queue);
        std::vector<Event> later;
        std::set<int64_t> deferred;
        for (const Event& e : events) {
            const int64_t c = e.control();
            // Once one event of a control waits, its later ones wait too, or they would overtake
            // it. For finger 0 sent down, up, down at once, the first frame shows Began, the
            // second Ended, and the third a new Began.
            if (c >= 0 && deferred.count(c)) {
                later.push_back(e);
                continue;
            }
            if (!Apply(e)) {
                later.push_back(e);
                // c is not -1 here, because Apply refuses nothing but touches, buttons and keys.
                deferred.insert(c);
            }
        }
        // Deferred events go in front, so they apply before whatever is injected for the next
        // frame.
        queue.insert(queue.begin(), later.begin(), later.end());

        for (auto& r : records) {
            Touch& t = r.touch;
            // Movement is the net change over the frame, so a finger that moves away and back
            // stays Stationary. A new touch reports zero even if it moved in the frame it began. A
            // touch that moved and then lifted keeps its delta along with its Ended phase.
            t.deltaPosition = t.phase == TouchPhase::Began ? Vector2() : t.position - r.frameStart;
            if (t.phase == TouchPhase::Stationary && t.deltaPosition != Vector2()) t.phase = TouchPhase::Moved;
            if (t.phase == TouchPhase::Moved && t.deltaPosition == Vector2()) t.phase = TouchPhase::Stationary;
        }
        if (simulateMouse) DriveMouseFromTouch();

        // Fire1 is one level over button 0 and all live touches, so a second finger landing while
        // the first is down gives no new down edge, and the up edge comes when the last of them is
        // released.
        bool level = buttons[0].held;
        for (auto& r : records) level = level || Live(r.touch);
        fire1Down = level && !fire1Held;
        fire1Up = !level && fire1Held;
        fire1Held = level;

        view.clear();
        for (auto& r : records) view.push_back(r.touch);
    }

    static bool Live(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

    /// Applies one event; false when it must wait for the next frame.
    bool Apply(const Event& e) {
        switch (e.kind) {
            case Event::TouchDown: return Down(e.id, e.value);
            case Event::TouchMove: {
                TouchRecord* r = Find(e.id);
                if (!r || !Live(r->touch)) return Unknown(e.id, "moved");
                r->touch.position = e.value;
                return true;
            }
            case Event::TouchUp:
            case Event::TouchCancel: {
                TouchRecord* r = Find(e.id);
                if (!r || !Live(r->touch)) {
                    // Unknown has to run before the erase: it stays quiet for fingers that were
                    // refused, and the lift is what ends the refusal.
                    Unknown(e.id, "lifted");
                    ignoredFingers.erase(e.id);
                    return true;
                }
                // A lift in the frame of its own press waits, so that game code sees Began for one
                // frame.
                if (r->touch.phase == TouchPhase::Began) return false;
                if (e.kind == Event::TouchUp) {
                    r->touch.phase = TouchPhase::Ended;
                    // A lift is remembered with its tap count for Down to continue from. A
                    // cancelled touch leaves lastTap alone and so does not count as a tap.
                    lastTap = {r->touch.position, Player::Get().time().unscaledTime, r->touch.tapCount};
                } else {
                    r->touch.phase = TouchPhase::Canceled;
                }
                return true;
            }
            case Event::MouseMove: mouse = e.value; return true;
            case Event::MouseButton:
                if (e.id < 0 || e.id >= kMouseButtons) {
                    Debug::LogWarning("Input: mouse button " + std::to_string(e.id) + " is not supported");
                    return true;
                }
                return Press(buttons[e.id], e.down);
            case Event::Scroll: scroll += e.value; return true;
            case Event::Key:
                // Mouse buttons sent as key codes go to the same Control as MouseButton events, so
                // both ways of asking agree.
                if (e.id >= int(KeyCode::Mouse0) && e.id < int(KeyCode::Mouse0) + kMouseButtons)
                    return Press(buttons[e.id - int(KeyCode::Mouse0)], e.down);
                return Press(keys[e.id], e.down);
        }
        return true;
    }

    // A press of a held control and a release of a free one change nothing, so key repeat gives no
    // extra down edge. False means the release came in the same frame as the press and must wait.
    static bool Press(Control& c, bool down) {
        if (down) {
            if (!c.held) c.held = c.down = true;
        } else if (c.held) {
            if (c.down) return false;
            c.held = false;
            c.up = true;
        }
        return true;
    }

    bool Down(int finger, Vector2 pos) {
        if (TouchRecord* r = Find(finger)) {
            if (!Live(r->touch)) return false;  // lifted earlier this frame: a new touch next frame
            Debug::LogWarning("Input: finger " + std::to_string(finger) + " is already down; taken as a move");
            r->touch.position = pos;
            return true;
        }
        // With multi-touch off, a further finger is refused and remembered, so that its later
        // moves and lift are dropped without a warning. Fingers already tracked when the setting
        // changes are kept.
        if (!multiTouch && std::any_of(records.begin(), records.end(), [](auto& r) { return Live(r.touch); })) {
            ignoredFingers.insert(finger);
            return true;
        }
        const double now = Player::Get().time().unscaledTime;
        // A quarter inch in pixels, but at least 8: 160 dpi gives 40 pixels, and anything below 32
        // dpi gives 8.
        const float radius = std::max(8.0f, Screen::dpi() * kTapRadiusInches);
        Touch t;
        t.fingerId = finger;
        t.position = pos;
        t.phase = TouchPhase::Began;
        // The interval runs from the previous lift to this press, on unscaled time, so the game's
        // time scale does not affect it. A press 0.3 seconds after a lift with count 1, at the
        // same place, gets 2; one after 0.6 seconds starts again at 1.
        t.tapCount = now - lastTap.time <= kTapInterval && Vector2::Distance(pos, lastTap.position) <= radius
                         ? lastTap.count + 1
                         : 1;
        records.push_back({t, pos});
        return true;
    }

    // Returns true so that the caller drops the event instead of putting it off.
    bool Unknown(int finger, const char* what) {
        if (!ignoredFingers.count(finger))
            Debug::LogWarning("Input: finger " + std::to_string(finger) + " " + what + " but it is not down");
        return true;
    }

    // The first touch found in its Began phase takes the mouse and keeps it until it ends. Other
    // fingers landing meanwhile do not move the pointer.
    void DriveMouseFromTouch() {
        if (mouseFinger < 0) {
            for (auto& r : records)
                if (r.touch.phase == TouchPhase::Began) {
                    mouseFinger = r.touch.fingerId;
                    // If the button is already held, by a real mouse for instance, the touch adds
                    // no second down edge.
                    if (!buttons[0].held) buttons[0].held = buttons[0].down = true;
                    break;
                }
        }
        if (mouseFinger < 0) return;
        TouchRecord* r = Find(mouseFinger);
        if (!r) {
            mouseFinger = -1;
            return;
        }
        // Runs after the queue is applied, so while a finger drives the mouse its position
        // overrides injected mouse moves.
        mouse = r->touch.position;
        if (!Live(r->touch)) {
            if (buttons[0].held) {
                buttons[0].held = false;
                buttons[0].up = true;
            }
            mouseFinger = -1;
        }
    }

    void ReportUnknown(std::string_view what, std::string_view name) {
        // Queries usually repeat each frame, so every unknown name is logged once per kind. The
        // kind is part of the entry: an unknown button and an unknown axis of the same name are
        // both reported.
        if (reportedNames.insert(std::string(what) + ":" + std::string(name)).second)
            Debug::LogError("Input: " + std::string(what) + " '" + std::string(name) + "' is not set up");
    }

    Control ButtonControl(std::string_view name) {
        auto key = [&](KeyCode k) {
            auto it = keys.find(int(k));
            return it == keys.end() ? Control{} : it->second;
        };
        if (name == "Fire1") return {fire1Held, fire1Down, fire1Up};
        if (name == "Fire2") return buttons[1];
        if (name == "Fire3") return buttons[2];
        if (name == "Jump") return key(KeyCode::Space);
        if (name == "Submit") return key(KeyCode::Return);
        if (name == "Cancel") return key(KeyCode::Escape);
        ReportUnknown("button", name);
        return {};
    }

    bool KeyHeld(KeyCode k) {
        auto it = keys.find(int(k));
        return it != keys.end() && it->second.held;
    }
};

InputState& State() { return Player::Get().Service<InputState>(); }

void Queue(Event e) { State().queue.push_back(e); }

// Null means that no event for the key has arrived yet, which the getters read as not pressed.
const Control* KeyControl(KeyCode key) {
    InputState& s = State();
    const int k = int(key);
    if (k >= int(KeyCode::Mouse0) && k < int(KeyCode::Mouse0) + kMouseButtons)
        return &s.buttons[k - int(KeyCode::Mouse0)];
    auto it = s.keys.find(k);
    return it == s.keys.end() ? nullptr : &it->second;
}

const Control* MouseControl(int button) {
    return button >= 0 && button < kMouseButtons ? &State().buttons[button] : nullptr;
}

}  // namespace

InputInjector& InputInjector::TouchDown(int fingerId, Vector2 position) {
    Queue({Event::TouchDown, fingerId, position});
    return *this;
}
InputInjector& InputInjector::TouchMove(int fingerId, Vector2 position) {
    Queue({Event::TouchMove, fingerId, position});
    return *this;
}
InputInjector& InputInjector::TouchUp(int fingerId) {
    Queue({Event::TouchUp, fingerId, {}});
    return *this;
}
InputInjector& InputInjector::TouchCancel(int fingerId) {
    Queue({Event::TouchCancel, fingerId, {}});
    return *this;
}
InputInjector& InputInjector::MouseMove(Vector2 position) {
    Queue({Event::MouseMove, 0, position});
    return *this;
}
InputInjector& InputInjector::MouseButton(int button, bool down) {
    Queue({Event::MouseButton, button, {}, down});
    return *this;
}
InputInjector& InputInjector::Scroll(Vector2 delta) {
    Queue({Event::Scroll, 0, delta});
    return *this;
}
InputInjector& InputInjector::Key(KeyCode key, bool down) {
    Queue({Event::Key, int(key), {}, down});
    return *this;
}

InputInjector& Input::Inject() { return State().injector; }

int Input::touchCount() { return int(State().view.size()); }

// A bad index returns a default Touch, whose phase is Began and whose finger is 0, so check
// touchCount first rather than judge by the result.
Touch Input::GetTouch(int index) {
    const auto& v = State().view;
    if (index < 0 || index >= int(v.size())) {
        Debug::LogError("Input.GetTouch: index " + std::to_string(index) + " is out of range (" +
                        std::to_string(v.size()) + " touches)");
        return {};
    }
    return v[size_t(index)];
}

const std::vector<Touch>& Input::touches() { return State().view; }
bool Input::multiTouchEnabled() { return State().multiTouch; }
void Input::set_multiTouchEnabled(bool enabled) { State().multiTouch = enabled; }
bool Input::simulateMouseWithTouches() { return State().simulateMouse; }
void Input::set_simulateMouseWithTouches(bool simulate) { State().simulateMouse = simulate; }

Vector3 Input::mousePosition() { return State().mouse; }
Vector2 Input::mouseScrollDelta() { return State().scroll; }

bool Input::GetMouseButton(int button) {
    auto* c = MouseControl(button);
    return c && c->held;
}
bool Input::GetMouseButtonDown(int button) {
    auto* c = MouseControl(button);
    return c && c->down;
}
bool Input::GetMouseButtonUp(int button) {
    auto* c = MouseControl(button);
    return c && c->up;
}

bool Input::GetKey(KeyCode key) {
    auto* c = KeyControl(key);
    return c && c->held;
}
bool Input::GetKeyDown(KeyCode key) {
    auto* c = KeyControl(key);
    return c && c->down;
}
bool Input::GetKeyUp(KeyCode key) {
    auto* c = KeyControl(key);
    return c && c->up;
}

// A touch counts here only through button 0, that is, while it drives the mouse.
bool Input::anyKey() {
    InputState& s = State();
    return std::any_of(s.buttons.begin(), s.buttons.end(), [](auto& b) { return b.held; }) ||
           std::any_of(s.keys.begin(), s.keys.end(), [](auto& k) { return k.second.held; });
}

bool Input::anyKeyDown() {
    InputState& s = State();
    return std::any_of(s.buttons.begin(), s.buttons.end(), [](auto& b) { return b.down; }) ||
           std::any_of(s.keys.begin(), s.keys.end(), [](auto& k) { return k.second.down; });
}

bool Input::GetButton(std::string_view name) { return State().ButtonControl(name).held; }
bool Input::GetButtonDown(std::string_view name) { return State().ButtonControl(name).down; }
bool Input::GetButtonUp(std::string_view name) { return State().ButtonControl(name).up; }

float Input::GetAxis(std::string_view name) {
    InputState& s = State();
    // Each side counts once and opposite sides cancel: Left with A gives -1, Left with D gives 0.
    auto pair = [&](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
        return float(s.KeyHeld(pos1) || s.KeyHeld(pos2)) - float(s.KeyHeld(neg1) || s.KeyHeld(neg2));
    };
    if (name == "Horizontal") return pair(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    if (name == "Vertical") return pair(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    // A move of 30 pixels within the frame reads as 3.
    if (name == "Mouse X") return (s.mouse.x - s.mouseFrameStart.x) * 0.1f;
    if (name == "Mouse Y") return (s.mouse.y - s.mouseFrameStart.y) * 0.1f;
    if (name == "Mouse ScrollWheel") return s.scroll.y;
    s.ReportUnknown("axis", name);
    return 0;
}

}  // namespace eng
