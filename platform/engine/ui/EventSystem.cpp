/*
 * Turns each frame's touch or mouse state into UI events sent to handler components. The first
 * event system in UiSystem's list does the work: it picks touches or the mouse, updates one
 * PointerEventData per pointer with its position and topmost hit, then passes it through press,
 * hover and drag handling in that order. Those steps share the pointer's fields, so what a press
 * stores decides which later click, drop or end of drag is sent. Handlers run in the middle of
 * this and may disable the system, so clearing the pointers then waits until the frame's events
 * are out. EventTrigger, at the end, passes such events on to registered callbacks.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <set>

#include "engine/Player.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRaycast.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {
constexpr float kMultiClickTime = 0.3f;  // seconds between presses that count as one multi-click
constexpr int kMouseButtons = 3;

// Tries a and then each of its ancestors against b's whole chain, so the first match is the
// deepest shared object. Null when either is null or they share no ancestor.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = x->parentObject())
        for (GameObject* y = b; y; y = y->parentObject())
            if (x == y) return x;
    return nullptr;
}
}  // namespace

Camera* RaycastResult::eventCamera() const { return camera.get(); }

void EventSystem::Reflect(Reflector<EventSystem>& r) {
    r.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
        .Field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject);
}

EventSystem* EventSystem::current() {
    UiSystem* ui = UiSystem::Find();
    return ui && !ui->eventSystems.empty() ? ui->eventSystems.front() : nullptr;
}

void EventSystem::set_current(EventSystem* es) {
    UiSystem* ui = UiSystem::Find();
    if (!ui || !es) return;
    auto& list = ui->eventSystems;
    auto it = std::find(list.begin(), list.end(), es);
    if (it == list.end()) return;  // only an enabled one can lead
    // The others keep their order behind the new leader, so the previous one takes over again if
    // this one is disabled.
    list.erase(it);
    list.insert(list.begin(), es);
}

void EventSystem::OnEnable() { UiSystem::Get().eventSystems.push_back(this); }

void EventSystem::OnDisable() {
    if (processing_)
        letGoPending_ = true;  // the pointers are in use; let go of them once this frame's events are out
    else
        LetGoOfAllPointers();
    // Leaves the list at once even when the pointers are let go later, so current() stops
    // returning it straight away.
    if (auto* ui = UiSystem::Find()) std::erase(ui->eventSystems, this);
}

void EventSystem::LetGoOfAllPointers() {
    // Pointers in flight are let go, so handlers see their press end.
    std::vector<int> ids;
    // The ids are copied and looked up again one by one because the handlers called below could
    // change the map.
    for (auto& [id, d] : pointers_) ids.push_back(id);
    for (int id : ids) {
        auto it = pointers_.find(id);
        if (it == pointers_.end()) continue;
        PointerEventData& d = *it->second;
        // Released as canceled: handlers get their up and end of drag, but no click or drop.
        if (d.pointerPress || d.pointerDrag) ReleasePointer(d, true);
        HandlePointerExitAndEnter(d, nullptr);
    }
    pointers_.clear();
}

void EventSystem::Start() {
    if (firstSelectedGameObject) SetSelectedGameObject(firstSelectedGameObject.get());
}

// The selecting_ flag rejects calls made from inside a select or deselect handler, which would
// otherwise change selected_ halfway through the switch.
void EventSystem::SetSelectedGameObject(GameObject* go, BaseEventData* data) {
    if (selecting_) {
        Debug::LogError("EventSystem: SetSelectedGameObject while already selecting " +
                        (selected_ ? selected_->name() : std::string("nothing")));
        return;
    }
    if (selected_.get() == go) return;
    BaseEventData local;
    BaseEventData& e = data ? *data : local;
    selecting_ = true;
    ExecuteEvents::Execute<IDeselectHandler>(selected_.get(), e);
    // Changed between the two events: OnDeselect still sees the old object as selected, OnSelect
    // already sees the new one.
    selected_ = go;
    ExecuteEvents::Execute<ISelectHandler>(go, e);
    selecting_ = false;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
    results.clear();
    RaycastGraphics(data.position, nullptr, results);
}

RaycastResult EventSystem::FirstHit(const PointerEventData& d) const {
    static std::vector<RaycastResult> hits;  // asked every frame while a finger is down
    hits.clear();
    RaycastGraphics(d.position, nullptr, hits);
    RaycastResult first = hits.empty() ? RaycastResult() : hits.front();
    // The buffer outlives the call, so it is emptied to keep no references to the objects hit; its
    // capacity stays for the next call.
    hits.clear();
    return first;
}

// Casts afresh at the current input position instead of using the stored pointer state. Any
// negative id reads the mouse; a finger that is not down gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    PointerEventData probe;
    if (pointerId < 0) {
        Vector3 m = Input::mousePosition();
        probe.position = {m.x, m.y};
    } else {
        const auto& touches = Input::touches();
        auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == pointerId; });
        if (it == touches.end()) return false;
        probe.position = it->position;
    }
    return FirstHit(probe).isValid();
}

// Points at the live state, not a copy; it is gone once the pointer is erased, for a touch when
// the finger lifts.
const PointerEventData* EventSystem::GetPointerEventData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

PointerEventData& EventSystem::Pointer(int id) {
    auto& slot = pointers_[id];
    if (!slot) {
        slot = std::make_unique<PointerEventData>();
        slot->pointerId = id;
    }
    return *slot;
}

void EventSystem::Update() {
    if (current() != this) return;
    processing_ = true;
    Process();
    processing_ = false;
    if (letGoPending_) {
        letGoPending_ = false;
        LetGoOfAllPointers();
    }
}

// Touches win over the mouse. While fingers are down the mouse position is recorded each frame,
// and afterwards the mouse stays ignored until it leaves that spot, scrolls or has a button held
// or released.
void EventSystem::Process() {
    if (!Input::touches().empty()) {
        mouseIdle_ = true;
        Vector3 m = Input::mousePosition();
        mouseAtLastTouch_ = {m.x, m.y};
        ProcessTouches();
        return;
    }
    // Fingers that vanished without an end are let go.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        // Ids from 0 up are fingers; the mouse's are negative and stay. Handlers run inside this
        // loop, and the iterator survives one that disables this system because OnDisable then
        // leaves the map alone.
        if (it->first >= 0) {
            ReleasePointer(*it->second, true);
            HandlePointerExitAndEnter(*it->second, nullptr);
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }
    if (mouseIdle_) {
        Vector3 m = Input::mousePosition();
        bool button = false;
        for (int b = 0; b < kMouseButtons; ++b)
            button = button || Input::GetMouseButton(b) || Input::GetMouseButtonUp(b);
        if (Vector2(m.x, m.y) != mouseAtLastTouch_ || button || Input::mouseScrollDelta() != Vector2())
            mouseIdle_ = false;
    }
    if (!mouseIdle_) ProcessMouse();
}

void EventSystem::ProcessTouches() {
    std::set<int> live;
    for (const Touch& t : Input::touches()) {
        live.insert(t.fingerId);
        bool pressed = t.phase == TouchPhase::Began;
        bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        PointerEventData& d = Pointer(t.fingerId);
        d.Reset();
        d.button = InputButton::Left;
        d.scrollDelta = {};
        // Measured against the previous frame's position, so it must come before the next line:
        // from (100, 200) to (104, 203) gives (4, 3). A new touch has nothing to compare with and
        // starts at zero.
        d.delta = pressed ? Vector2() : t.position - d.position;
        d.position = t.position;
        d.pointerCurrentRaycast = FirstHit(d);
        ProcessPress(d, pressed, released, t.phase == TouchPhase::Canceled, true);
        // A lifted finger has had its up and exit events in ProcessPress, so it gets no move or
        // drag and its state is dropped.
        if (released) {
            pointers_.erase(t.fingerId);
        } else {
            ProcessMove(d);
            ProcessDrag(d);
        }
    }
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        // Catches fingers that left the touch list without an Ended or Canceled phase; those that
        // reported one are already erased.
        if (it->first >= 0 && !live.count(it->first)) {
            ReleasePointer(*it->second, true);
            HandlePointerExitAndEnter(*it->second, nullptr);
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventSystem::ProcessMouse() {
    Vector3 m = Input::mousePosition();
    Vector2 pos{m.x, m.y};
    // Must be asked before Pointer(-1), which creates the entry.
    bool fresh = !pointers_.count(-1);
    PointerEventData& left = Pointer(-1);
    left.Reset();
    left.button = InputButton::Left;
    left.delta = fresh ? Vector2() : pos - left.position;
    left.position = pos;
    left.scrollDelta = Input::mouseScrollDelta();
    left.pointerCurrentRaycast = FirstHit(left);

    ProcessPress(left, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false, false);
    ProcessMove(left);
    ProcessDrag(left);
    for (int b = 1; b < kMouseButtons; ++b) {
        bool down = Input::GetMouseButtonDown(b), up = Input::GetMouseButtonUp(b);
        // Right and middle get a pointer at their first use, with ids -2 and -3 for b = 1 and 2.
        // Once it exists it is processed every frame.
        if (!down && !up && !Input::GetMouseButton(b) && !pointers_.count(-1 - b)) continue;
        PointerEventData& d = Pointer(-1 - b);
        d.Reset();
        d.button = InputButton(b);
        d.position = left.position;
        d.delta = left.delta;
        // Scrolling is carried by the left pointer alone, so one turn of the wheel is sent once.
        // The hit is shared too, which saves a raycast per button.
        d.scrollDelta = {};
        d.pointerCurrentRaycast = left.pointerCurrentRaycast;
        ProcessPress(d, down, up, false, false);
        ProcessDrag(d);
    }
    if (left.IsScrolling())
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(left.pointerCurrentRaycast.gameObject.get(), left);
}

// Only clears the selection; selecting the pressed object is left to its handlers. Pressing where
// nothing is selectable gives a null handler and so deselects.
void EventSystem::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data) {
    GameObject* handler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (handler != selected_.get()) SetSelectedGameObject(nullptr, &data);
}

// The press comes before the release, so a button that goes down and up within one frame still
// sends both, in order.
void EventSystem::ProcessPress(PointerEventData& d, bool pressed, bool released, bool canceled, bool touch) {
    GameObject* over = d.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        d.eligibleForClick = true;
        d.delta = {};
        d.dragging = false;
        d.useDragThreshold = true;
        d.pressPosition = d.position;
        d.pointerPressRaycast = d.pointerCurrentRaycast;
        // Done before the down event, so an object that selects itself in OnPointerDown is not
        // deselected again.
        DeselectIfSelectionChanged(over, d);
        // A finger does not hover before it lands, so the enter events are sent here to precede
        // the down event.
        if (touch && d.pointerEnter.get() != over) HandlePointerExitAndEnter(d, over);

        GameObject* pressedGo = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, d);
        // An object that handles clicks but not presses still becomes pointerPress, without which
        // ReleasePointer sends no click.
        if (!pressedGo) pressedGo = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        float now = Time::unscaledTime();
        // Compared with the previous press, not the first: mouse presses on one object at 2.0 and
        // 2.2 s count 1 and 2, and one at 2.6 s starts again at 1.
        if (pressedGo && pressedGo == d.lastPress.get() && now - d.clickTime < kMultiClickTime)
            ++d.clickCount;
        else
            d.clickCount = 1;
        d.clickTime = now;
        d.pointerPress = pressedGo;
        d.rawPointerPress = over;
        // Chosen once at the press, so the same object keeps getting the drag after the pointer
        // leaves it.
        d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        if (d.pointerDrag) ExecuteEvents::Execute<IInitializePotentialDragHandler>(d.pointerDrag, d);
    }
    if (released) {
        ReleasePointer(d, canceled);
        if (touch) {
            HandlePointerExitAndEnter(d, nullptr);
        } else if (over != d.pointerEnter.get()) {
            HandlePointerExitAndEnter(d, nullptr);
            HandlePointerExitAndEnter(d, over);
        }
    }
}

// Sends up, click, drop and end of drag in that order. A canceled release skips click and drop but
// still ends the drag, so a dragged object can clean up.
void EventSystem::ReleasePointer(PointerEventData& d, bool canceled) {
    GameObject* over = d.pointerCurrentRaycast.gameObject.get();
    ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress, d);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // The click needs the release to be over something whose nearest click handler is the pressed
    // object. Press A and release over B, and neither is clicked; a child that took only the down
    // event also keeps its parent from being clicked.
    if (!canceled && d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(d.pointerPress, d);
    if (!canceled && d.pointerDrag && d.dragging) ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, d);
    d.eligibleForClick = false;
    if (d.pointerPress) d.lastPress = d.pointerPress;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    if (d.pointerDrag && d.dragging) ExecuteEvents::Execute<IEndDragHandler>(d.pointerDrag, d);
    d.dragging = false;
    d.pointerDrag = nullptr;
}

void EventSystem::ProcessMove(PointerEventData& d) {
    HandlePointerExitAndEnter(d, d.pointerCurrentRaycast.gameObject.get());
}

void EventSystem::ProcessDrag(PointerEventData& d) {
    if (!d.IsPointerMoving() || !d.pointerDrag) return;
    if (!d.dragging) {
        float threshold = float(pixelDragThreshold);
        // Squares are compared: with a threshold of 10, a move of (6, 7) gives 85 < 100 and waits,
        // while (6, 8) gives 100 and starts the drag. Clearing useDragThreshold in
        // OnInitializePotentialDrag starts it at the first movement.
        if (d.useDragThreshold && (d.pressPosition - d.position).sqrMagnitude() < threshold * threshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(d.pointerDrag, d);
        d.dragging = true;
    }
    // A press turned into a drag lets go of the pressed object without a click.
    if (d.pointerPress != d.pointerDrag) {
        ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress, d);
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(d.pointerDrag, d);
}

void EventSystem::HandlePointerExitAndEnter(PointerEventData& d, GameObject* newEnter) {
    GameObject* oldEnter = d.pointerEnter.get();
    // Without an old object to compare with, everything still in hovered gets its exit, and
    // newEnter's whole chain is entered below. The list is copied because handlers run while it is
    // walked.
    if (!newEnter || !oldEnter) {
        auto hovered = d.hovered;
        for (auto& h : hovered) ExecuteEvents::Execute<IPointerExitHandler>(h, d);
        d.hovered.clear();
        if (!newEnter) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (oldEnter == newEnter) return;
    // Shared ancestors get no events: moving from C under B under A to D under A exits C and B,
    // then enters D, and A stays hovered.
    GameObject* common = CommonRoot(oldEnter, newEnter);
    for (GameObject* t = oldEnter; t && t != common; t = t->parentObject()) {
        ExecuteEvents::Execute<IPointerExitHandler>(t, d);
        std::erase(d.hovered, Ref<GameObject>(t));
    }
    d.pointerEnter = newEnter;
    for (GameObject* t = newEnter; t && t != common; t = t->parentObject()) {
        ExecuteEvents::Execute<IPointerEnterHandler>(t, d);
        d.hovered.emplace_back(t);
    }
}

// ---- EventTrigger ----

void EventTrigger::Reflect(Reflector<EventTrigger>& r) { r.Field("triggers", &EventTrigger::triggers); }

// Uses the first entry of this type; the result is whatever id its callback returns for the
// listener.
int EventTrigger::AddListener(EventTriggerType type, std::function<void(BaseEventData&)> fn) {
    for (auto& e : triggers)
        if (e.eventID == type) return e.callback.AddListener(std::move(fn));
    triggers.push_back({type, {}});
    return triggers.back().callback.AddListener(std::move(fn));
}

// Entries sharing a type are all called, in list order; a type without an entry does nothing.
void EventTrigger::Fire(EventTriggerType type, BaseEventData& e) {
    // Copies, so a callback may add entries meanwhile.
    std::vector<UiEvent<BaseEventData&>> calls;
    for (auto& entry : triggers)
        if (entry.eventID == type) calls.push_back(entry.callback);
    for (auto& c : calls) c.Invoke(e);
}

}  // namespace eng
