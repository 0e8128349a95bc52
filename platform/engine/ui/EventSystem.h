#pragma once
// Pointer events for UI. Once a frame (in its Update) the current EventSystem reads eng::Input: each
// touch is a pointer with its fingerId; without touches the mouse is pointer -1 (left button), -2
// (right) and -3 (middle). It raycasts the canvases' graphics, then sends enter/exit, down/up, click
// and drag events to components that implement the handler interfaces below, e.g.
//   class Knob : public eng::Component, public eng::IDragHandler {
//       void OnDrag(eng::PointerEventData& e) override { ... }
//   };
// Down, click, scroll and drop go to the nearest object from the hit one upwards that has a handler
// of that kind; enter and exit go to every object between the old and new hovered ones.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/NamedEnum.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Camera;
class Graphic;
class GraphicRaycaster;

/// One graphic under a pointer.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<GraphicRaycaster> module;
    Ref<Graphic> graphic;
    Ref<Camera> camera;  ///< the canvas's event camera; empty for overlay canvases
    float distance = 0;  ///< from the camera (or the screen) to the hit
    int index = 0;       ///< place in the sorted results, 0 = topmost
    int depth = 0;       ///< draw order inside its canvas: higher draws later
    int sortingLayer = 0;
    int sortingOrder = 0;  ///< of the canvas that sorts it
    Vector3 worldPosition, worldNormal;
    Vector2 screenPosition;
    int displayIndex = 0;

    bool isValid() const { return bool(gameObject); }
    Camera* eventCamera() const;
    void Clear() { *this = RaycastResult(); }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }
    Ref<GameObject> selectedObject;

private:
    bool used_ = false;
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
public:
    int pointerId = -1;  ///< fingerId for a touch; -1, -2, -3 for the mouse buttons
    InputButton button = InputButton::Left;
    Vector2 position;  ///< pixels, origin bottom-left
    Vector2 delta;     ///< movement since the last frame
    Vector2 pressPosition;
    Vector2 scrollDelta;
    Ref<GameObject> pointerEnter;     ///< the object hovered
    Ref<GameObject> pointerPress;     ///< the object that took the press (or will take the click)
    Ref<GameObject> rawPointerPress;  ///< the object hit at the press, handler or not
    Ref<GameObject> lastPress;        ///< the previous press's handler (for counting clicks)
    Ref<GameObject> pointerDrag;      ///< the object that takes drag events for this press
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    float clickTime = 0;
    int clickCount = 0;

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0; }
    Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera(); }
    Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera(); }
};

// ---- handler interfaces ----

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

#define ENG_POINTER_HANDLER(Interface, Method, Data)                                              \
    class Interface : public virtual IEventSystemHandler {                                        \
    public:                                                                                       \
        virtual void Method(Data& eventData) = 0;                                                 \
        static void Dispatch(Interface& h, BaseEventData& d) { h.Method(static_cast<Data&>(d)); } \
    };
ENG_POINTER_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
ENG_POINTER_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
ENG_POINTER_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
ENG_POINTER_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
ENG_POINTER_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
ENG_POINTER_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
ENG_POINTER_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
ENG_POINTER_HANDLER(IDragHandler, OnDrag, PointerEventData)
ENG_POINTER_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
ENG_POINTER_HANDLER(IDropHandler, OnDrop, PointerEventData)
ENG_POINTER_HANDLER(IScrollHandler, OnScroll, PointerEventData)
ENG_POINTER_HANDLER(ISelectHandler, OnSelect, BaseEventData)
ENG_POINTER_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
#undef ENG_POINTER_HANDLER

/// Sends events to handler components by hand.
class ExecuteEvents {
public:
    /// Calls the handler on every enabled component of `target` that implements H; whether any did.
    template <class H>
    static bool Execute(GameObject* target, BaseEventData& data) {
        if (!target) return false;
        std::vector<Ref<Component>> handlers;
        for (auto& c : target->components())
            if (ComponentCast<H>(c.get()) && c->isActiveAndEnabled()) handlers.emplace_back(c.get());
        for (auto& ref : handlers)
            if (Component* c = ref.get()) SafeInvoke([&] { H::Dispatch(*dynamic_cast<H*>(c), data); });
        return !handlers.empty();
    }
    template <class H>
    static bool Execute(const Ref<GameObject>& target, BaseEventData& data) {
        return Execute<H>(target.get(), data);
    }

    /// Execute on the first object from `root` upwards that can handle H; that object, or null.
    template <class H>
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data) {
        for (GameObject* go = root; go; go = go->parentObject())
            if (Execute<H>(go, data)) return go;
        return nullptr;
    }
    template <class H>
    static bool CanHandleEvent(const GameObject* go) {
        if (!go) return false;
        for (auto& c : go->components())
            if (ComponentCast<H>(c.get()) && c->isActiveAndEnabled()) return true;
        return false;
    }
    /// The object from `root` upwards that would take H, or null.
    template <class H>
    static GameObject* GetEventHandler(GameObject* root) {
        for (GameObject* go = root; go; go = go->parentObject())
            if (CanHandleEvent<H>(go)) return go;
        return nullptr;
    }
};

class EventSystem : public Component {
    ENG_TYPE(EventSystem, Component)
public:
    static void Reflect(Reflector<EventSystem>& r);

    /// The first enabled event system, or null; only it processes input.
    static EventSystem* current();
    static void set_current(EventSystem* es);

    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;
    Ref<GameObject> firstSelectedGameObject;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    bool alreadySelecting() const { return selecting_; }
    /// Deselects the old object and selects `go` (either may be null).
    void SetSelectedGameObject(GameObject* go, BaseEventData* data = nullptr);

    /// Every graphic under data.position, topmost first: canvases by mode (overlay above camera
    /// canvases), camera depth, sorting order and order in the hierarchy, then graphics by draw order.
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;
    /// Whether the pointer (-1 for the mouse, else a touch's fingerId) is over a UI graphic now.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    /// The state of a pointer seen by the last Update; null when unknown.
    const PointerEventData* GetPointerEventData(int pointerId) const;

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    PointerEventData& Pointer(int id);
    void Process();
    void ProcessTouches();
    void ProcessMouse();
    void ProcessPress(PointerEventData& d, bool pressed, bool released, bool canceled, bool hover);
    void ProcessMove(PointerEventData& d);
    void ProcessDrag(PointerEventData& d);
    void HandlePointerExitAndEnter(PointerEventData& d, GameObject* newEnter);
    void ReleasePointer(PointerEventData& d, bool canceled);
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data);
    RaycastResult FirstHit(const PointerEventData& d) const;

    void LetGoOfAllPointers();

    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    Ref<GameObject> selected_;
    bool processing_ = false;
    bool letGoPending_ = false;  ///< disabled by a handler mid-frame
    bool selecting_ = false;
    bool mouseIdle_ = false;  ///< the mouse only follows a finger; ignored until it moves or clicks
    Vector2 mouseAtLastTouch_;
};

/// Old scenes carry an input module beside the event system; the event system reads input itself.
class StandaloneInputModule : public Component {
    ENG_TYPE(StandaloneInputModule, Component)
public:
    bool ReceivesUpdates() const override { return false; }
};

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    Drag,
    Drop,
    Scroll,
    UpdateSelected,
    Select,
    Deselect,
    Move,
    InitializePotentialDrag,
    BeginDrag,
    EndDrag,
    Submit,
    Cancel
};
inline constexpr std::array<const char*, 17> kEventTriggerTypeNames{"PointerEnter",
                                                                    "PointerExit",
                                                                    "PointerDown",
                                                                    "PointerUp",
                                                                    "PointerClick",
                                                                    "Drag",
                                                                    "Drop",
                                                                    "Scroll",
                                                                    "UpdateSelected",
                                                                    "Select",
                                                                    "Deselect",
                                                                    "Move",
                                                                    "InitializePotentialDrag",
                                                                    "BeginDrag",
                                                                    "EndDrag",
                                                                    "Submit",
                                                                    "Cancel"};
template <>
struct FieldCodec<EventTriggerType> : NamedEnumCodec<EventTriggerType, kEventTriggerTypeNames> {};

/// Takes every kind of pointer event and calls the entries registered for it. Being a handler of
/// every kind, it keeps events from bubbling past its object.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public ISelectHandler,
                     public IDeselectHandler {
    ENG_TYPE(EventTrigger, Component)
public:
    static void Reflect(Reflector<EventTrigger>& r);
    bool ReceivesUpdates() const override { return false; }

    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        UiEvent<BaseEventData&> callback;
        static void Reflect(StructReflector<Entry>& r) {
            r.Field("eventID", &Entry::eventID).Field("callback", &Entry::callback);
        }
    };
    std::vector<Entry> triggers;

    /// Adds a listener to the entry for `type`, creating it when missing.
    int AddListener(EventTriggerType type, std::function<void(BaseEventData&)> fn);

    void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { Fire(EventTriggerType::InitializePotentialDrag, e); }
    void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Fire(EventTriggerType::Drop, e); }
    void OnScroll(PointerEventData& e) override { Fire(EventTriggerType::Scroll, e); }
    void OnSelect(BaseEventData& e) override { Fire(EventTriggerType::Select, e); }
    void OnDeselect(BaseEventData& e) override { Fire(EventTriggerType::Deselect, e); }

protected:
    void Fire(EventTriggerType type, BaseEventData& e);
};

}  // namespace eng
