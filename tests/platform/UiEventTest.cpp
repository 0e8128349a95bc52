/*
 * Drives the UI with injected touches, mouse moves and keys, and checks which object is hit and
 * what it is told. Input goes in first and a frame is then run, in which the event system raycasts
 * and calls the handlers; most checks follow that frame. The fixture builds a canvas with a
 * raycaster and an event system, and its helpers place boxes in screen pixels, tap points and
 * record events in one shared log. The later tests put widgets on those boxes and check their
 * values, colours, sprites and callbacks.
 */
#include <gtest/gtest.h>

#include "engine/PrefabLoader.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiRaycast.h"
#include "support/PixelRects.h"
#include "support/Headless.h"

using namespace eng;

namespace {

// A graphic with no behaviour of its own, used to give raycasts an area to hit.
class UiTestBox : public Graphic {
    ENG_TYPE(UiTestBox, Graphic)
};

/// Writes "Object:event" for every pointer event it gets.
class UiTestRecorder : public Component,
                       public IPointerEnterHandler,
                       public IPointerExitHandler,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler {
    ENG_TYPE(UiTestRecorder, Component)
public:
    bool ReceivesUpdates() const override { return false; }
    // Must be set before the first event arrives, because Note writes through it unchecked. The
    // fixture owns the vector, and Record connects it.
    std::vector<std::string>* log = nullptr;
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    void Note(const char* what) { log->push_back(gameObject()->name() + ":" + what); }
};

// The receiver for calls that a prefab names in text: one method without an argument and one with
// an integer.
class UiTestCounter : public Component {
    ENG_TYPE(UiTestCounter, Component)
public:
    static void Reflect(Reflector<UiTestCounter>& r) {
        // Makes the methods findable by name; the prefab's "Bump" and "Add" are matched against
        // these entries.
        r.Method("Bump", &UiTestCounter::Bump).Method("Add", &UiTestCounter::Add);
    }
    bool ReceivesUpdates() const override { return false; }
    void Bump() { ++bumps; }
    void Add(int n) { total += n; }
    int bumps = 0, total = 0;
};

// Holds a root canvas, its raycaster, an event system and the log that all recorders share. A test
// reads the log in order, or clears it between steps.
class UiEventTest : public test::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        // The size is set before the canvas is made, so that it is laid out for a known screen and
        // the pixel positions in the tests hold.
        Screen::SetSize(1080, 2400);
        auto* go = GameObject::Create("Canvas", nullptr, *TypeOf<RectTransform>());
        canvas = go->AddComponent<Canvas>();
        // Graphics are found only through a raycaster on their own canvas, so without this one
        // nothing would be hit.
        go->AddComponent<GraphicRaycaster>();
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }

    /// A graphic covering `px` (screen pixels; the canvas has scale 1).
    GameObject* Box(const char* name, Transform* parent, Rect px) {
        GameObject* go = test::PlaceInPixels(name, parent, px)->gameObject();
        go->AddComponent<UiTestBox>();
        return go;
    }
    GameObject* Box(const char* name, Rect px) { return Box(name, canvas->transform(), px); }

    // Returns the recorder already joined to the shared log. An object without a recorder does not
    // handle events, and they pass on to its parents.
    UiTestRecorder* Record(GameObject* go) {
        auto* r = go->AddComponent<UiTestRecorder>();
        r->log = &log;
        return r;
    }

    // Press and release get a frame each, so the event system sees both states of the finger. A
    // tap therefore takes two frames.
    void Tap(Vector2 p) {
        Input::Inject().TouchDown(0, p);
        RunFrames(1);
        Input::Inject().TouchUp(0);
        RunFrames(1);
    }

    // Asks the event system directly, without input or a frame. Hits come sorted with the topmost
    // first; an empty string means that nothing was hit.
    std::string TopAt(Vector2 p) {
        PointerEventData d;
        d.position = p;
        std::vector<RaycastResult> hits;
        events->RaycastAll(d, hits);
        return hits.empty() ? "" : hits[0].gameObject->name();
    }

    int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
    std::vector<std::string> log;
};

TEST_F(UiEventTest, RaycastPicksTheTopmostGraphic) {
    GameObject* a = Box("A", Rect(100, 100, 400, 400));
    GameObject* b = Box("B", Rect(300, 300, 400, 400));
    // Lies inside both boxes: A covers 100 to 500 and B 300 to 700 on each axis.
    const Vector2 p{400, 400};
    EXPECT_EQ(TopAt(p), "B");  // later siblings draw on top
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(TopAt(p), "A");

    // A canvas that sorts itself wins by order, wherever it sits in the hierarchy.
    GameObject* layer = GameObject::Create("Layer", canvas->transform(), *TypeOf<RectTransform>());
    // As the first sibling the layer would draw below A and B, so C can win only through its
    // canvas's own sorting order.
    layer->transform()->SetAsFirstSibling();
    auto* nested = layer->AddComponent<Canvas>();
    auto* raycaster = layer->AddComponent<GraphicRaycaster>();
    nested->set_overrideSorting(true);
    nested->set_sortingOrder(3);
    Box("C", layer->transform(), Rect(350, 350, 100, 100));
    EXPECT_EQ(TopAt(p), "C");
    // An order below the parent canvas puts C under everything on it, although it is still hit
    // further down the list.
    nested->set_sortingOrder(-1);
    EXPECT_EQ(TopAt(p), "A");
    nested->set_sortingOrder(3);
    raycaster->set_enabled(false);  // its graphics need their own canvas's raycaster
    EXPECT_EQ(TopAt(p), "A");

    auto* group = a->AddComponent<CanvasGroup>();
    // The group takes A out of the raycast without hiding it, so the point falls through to B.
    group->set_blocksRaycasts(false);
    EXPECT_EQ(TopAt(p), "B");
    b->GetComponent<Graphic>()->set_raycastTarget(false);
    // Now nothing is left: A's group lets rays through, B is no target and C's raycaster is still
    // off.
    EXPECT_EQ(TopAt(p), "");
    group->set_blocksRaycasts(true);
    EXPECT_EQ(TopAt(p), "A");

    // The mouse and finger 3 are both put over A. Queries go by pointer id, and the unused id 4 is
    // over nothing.
    Input::Inject().MouseMove(p).TouchDown(3, {150, 150});
    RunFrames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject(3));
    EXPECT_FALSE(events->IsPointerOverGameObject(4));
    EXPECT_TRUE(events->IsPointerOverGameObject());  // the mouse follows the finger
    Input::Inject().TouchUp(3);
    RunFrames(1);
    Input::Inject().MouseMove({900, 2000});
    RunFrames(1);
    EXPECT_FALSE(events->IsPointerOverGameObject());
}

// The raycast keeps its view of the interface between calls; after every kind of change it must still
// answer exactly as a walk of the whole interface does.
TEST_F(UiEventTest, AKeptRaycastAnswersAsAFreshWalkAfterEachChange) {
    // A second root canvas sorts above the first and starts with nothing under the test point, so
    // boxes can be moved onto it or re-parented into it.
    GameObject* other = GameObject::Create("Other", nullptr, *TypeOf<RectTransform>());
    other->AddComponent<Canvas>()->set_sortingOrder(5);
    other->AddComponent<GraphicRaycaster>();
    GameObject* a = Box("A", Rect(100, 100, 400, 400));
    GameObject* b = Box("B", Rect(300, 300, 400, 400));
    GameObject* layer = GameObject::Create("Layer", canvas->transform(), *TypeOf<RectTransform>());
    auto* nested = layer->AddComponent<Canvas>();
    layer->AddComponent<GraphicRaycaster>();
    GameObject* c = Box("C", layer->transform(), Rect(350, 350, 100, 100));
    Box("E", layer->transform(), Rect(380, 380, 100, 100));
    GameObject* d = Box("D", other->transform(), Rect(900, 900, 50, 50));
    // A plain object inside a canvas still hides what is below it.
    GameObject* plain = GameObject::Create("Plain", canvas->transform());
    Box("F", plain->transform(), Rect(-1500, -1500, 4000, 5000));
    CanvasGroup* group = nullptr;
    const Vector2 p{400, 400};

    // Writes each hit with its object, raycaster, depth, sorting order and index, so a difference
    // in order or in any of these values shows up as a different string.
    auto hits = [&] {
        std::vector<RaycastResult> found;
        RaycastGraphics(p, nullptr, found);
        std::string out;
        for (auto& h : found)
            out += h.gameObject->name() + "/" + h.module->gameObject()->name() + "/" + std::to_string(h.depth) + "/" +
                   std::to_string(h.sortingOrder) + "/" + std::to_string(h.index) + " ";
        return out;
    };
    // Drops the kept view first, so the answer comes from a full walk and serves as the reference.
    auto fresh = [&] {
        ForgetRaycastShape();
        return hits();
    };

    // The changes are applied one after another to the same scene, so their order matters: the
    // group is created by one row and used by a later one, and the nested canvas sorts itself
    // before its order is changed.
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool reshapes;  ///< whether the hierarchy's shape changed, so the kept view must be walked again
    };
    const Change changes[] = {
        {"a plain object deactivated above a graphic", [&] { plain->SetActive(false); }, true},
        {"a graphic disabled", [&] { b->GetComponent<Graphic>()->set_enabled(false); }, true},
        {"a graphic enabled", [&] { b->GetComponent<Graphic>()->set_enabled(true); }, true},
        {"a graphic moved away",
         [&] {
             // Moving a graphic leaves the hierarchy as it was, so positions must be read at each
             // raycast and not stored with the kept view.
             a->transform()->Translate({0, 1000, 0});
         },
         false},
        {"a graphic moved under the pointer",
         [&] {
             d->transform()->Translate({-500, -500, 0});
         },
         false},
        {"a graphic re-parented to another canvas", [&] { c->transform()->SetParent(other->transform()); }, true},
        {"a graphic re-parented back", [&] { c->transform()->SetParent(layer->transform()); }, true},
        {"a graphic no raycast target", [&] { c->GetComponent<Graphic>()->set_raycastTarget(false); }, false},
        {"a canvas group added that blocks nothing",
         [&] {
             group = b->AddComponent<CanvasGroup>();
             group->set_blocksRaycasts(false);
         },
         true},
        {"the canvas group blocks again", [&] { group->set_blocksRaycasts(true); }, false},
        {"a nested canvas sorts itself, below its parent",
         [&] {
             // Two settings change here but no raycast comes between them, so they cost a single
             // rebuild.
             nested->set_sortingOrder(-1);
             nested->set_overrideSorting(true);
         },
         true},
        {"its sorting order changed", [&] { nested->set_sortingOrder(9); }, false},
        {"the other canvas's sorting order changed", [&] { other->GetComponent<Canvas>()->set_sortingOrder(20); },
         false},
        {"siblings reordered", [&] { b->transform()->SetAsFirstSibling(); }, true},
        {"an object deactivated", [&] { layer->SetActive(false); }, true},
        {"its raycaster disabled", [&] { other->GetComponent<GraphicRaycaster>()->set_enabled(false); }, true},
    };

    std::string before = fresh();
    // An empty start would let later comparisons pass without saying anything about the hits.
    ASSERT_NE(before, "");
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        hits();
        // Read afresh in each round, after a raycast has brought the view up to date, because the
        // fresh walk at the end of a round also adds to the count.
        const int builds = RaycastShapeBuilds();
        EXPECT_EQ(hits(), before);  // nothing changed: the kept view is used as it is
        EXPECT_EQ(RaycastShapeBuilds(), builds);
        change.apply();
        const std::string kept = hits();
        // Checks the cost as well as the answer: one rebuild after a change of shape, and none
        // after a move, a target flag or a sorting order.
        EXPECT_EQ(RaycastShapeBuilds() - builds, change.reshapes ? 1 : 0);
        const std::string walked = fresh();
        EXPECT_EQ(kept, walked);
        EXPECT_NE(walked, before);  // every change in the table shows in the hits
        before = walked;
    }
}

TEST_F(UiEventTest, PointerEventsGoToTheNearestHandlerAbove) {
    GameObject* card = Box("Card", Rect(100, 100, 400, 400));
    Record(card);
    GameObject* icon = Box("Icon", card->transform(), Rect(200, 200, 100, 100));
    // The icon has no handler of its own, so the events climb to the card. The exit comes last,
    // because a lifted finger is no longer over anything.
    Tap({250, 250});
    EXPECT_EQ(log, (std::vector<std::string>{"Card:enter", "Card:down", "Card:up", "Card:click", "Card:exit"}));

    log.clear();
    Record(icon);
    Tap({250, 250});
    // With its own handler the icon takes the click, and the card above it gets none.
    EXPECT_EQ(Count("Icon:click"), 1);
    EXPECT_EQ(Count("Card:click"), 0);
    EXPECT_EQ(Count("Card:enter"), 1);  // hovering passes every object on the way up

    log.clear();
    Tap({150, 150});  // on the card beside the icon
    EXPECT_EQ(Count("Card:click"), 1);
    EXPECT_EQ(Count("Icon:enter"), 0);
}

TEST_F(UiEventTest, DragBeginsOnlyPastTheThreshold) {
    Record(Box("Knob", Rect(100, 100, 400, 400)));
    // Leaves out enter, down and the rest, so the lists below show the drag events alone.
    auto drags = [&] {
        std::vector<std::string> out;
        for (auto& e : log)
            if (e == "Knob:begin" || e == "Knob:drag" || e == "Knob:end") out.push_back(e);
        return out;
    };
    Input::Inject().TouchDown(0, {200, 200});
    RunFrames(1);
    // About 5.8 pixels from the press point, which is still within the threshold.
    Input::Inject().TouchMove(0, {205, 203});
    RunFrames(1);
    EXPECT_TRUE(drags().empty());
    // About 10.05 pixels from the press point, though only 5.4 from the last position. The
    // threshold is measured from where the finger went down, so slow movement still becomes a
    // drag.
    Input::Inject().TouchMove(0, {210, 201});
    RunFrames(1);
    // The frame that crosses the threshold sends both begin and the first drag.
    EXPECT_EQ(drags(), (std::vector<std::string>{"Knob:begin", "Knob:drag"}));
    const PointerEventData* d = events->GetPointerEventData(0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->dragging);
    EXPECT_EQ(d->pressPosition, Vector2(200, 200));
    // The delta covers the last frame alone, from (205, 203) to (210, 201), and not the whole way
    // from the press.
    EXPECT_EQ(d->delta, Vector2(5, -2));
    Input::Inject().TouchMove(0, {230, 200});
    RunFrames(1);
    Input::Inject().TouchUp(0);
    RunFrames(1);
    EXPECT_EQ(drags(), (std::vector<std::string>{"Knob:begin", "Knob:drag", "Knob:drag", "Knob:end"}));
    // The pointer's data is gone once the finger is up, so the pointer fetched above must not be
    // used any more.
    EXPECT_EQ(events->GetPointerEventData(0), nullptr);

    log.clear();
    events->pixelDragThreshold = 30;
    Input::Inject().TouchDown(0, {200, 200});
    RunFrames(1);
    // 20 pixels is below the raised threshold, so no drag begins and the release still counts as a
    // click.
    Input::Inject().TouchMove(0, {220, 200});
    RunFrames(1);
    Input::Inject().TouchUp(0);
    RunFrames(1);
    EXPECT_TRUE(drags().empty());
    EXPECT_EQ(Count("Knob:click"), 1);
}

TEST_F(UiEventTest, ButtonClicksOnceAndOnlyWhileInteractable) {
    GameObject* panel = GameObject::Create("Panel", canvas->transform(), *TypeOf<RectTransform>());
    GameObject* go = Box("Play", panel->transform(), Rect(100, 100, 300, 100));
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    const Vector2 on{250, 150}, off{900, 1500};

    Tap(on);
    // Extra frames with no input show that the click is not repeated.
    RunFrames(3);
    EXPECT_EQ(clicks, 1);

    button->set_interactable(false);
    Tap(on);
    EXPECT_EQ(clicks, 1);
    button->set_interactable(true);
    auto* group = panel->AddComponent<CanvasGroup>();
    // The group sits on the parent and blocks the button although the button's own flag is still
    // true; both must allow it.
    group->set_interactable(false);
    EXPECT_FALSE(button->IsInteractable());
    Tap(on);
    EXPECT_EQ(clicks, 1);
    group->set_interactable(true);

    // Let go elsewhere, or press elsewhere and let go on it: no click.
    Input::Inject().TouchDown(0, on);
    RunFrames(1);
    Input::Inject().TouchMove(0, off);
    RunFrames(1);
    Input::Inject().TouchUp(0);
    RunFrames(1);
    Input::Inject().TouchDown(0, off);
    RunFrames(1);
    Input::Inject().TouchMove(0, on);
    RunFrames(1);
    Input::Inject().TouchUp(0);
    RunFrames(1);
    // Press and release have to be on the same button, so neither attempt adds a click.
    EXPECT_EQ(clicks, 1);

    Tap(on);
    EXPECT_EQ(clicks, 2);

    button->set_targetGraphic(go->GetComponent<Graphic>());
    // With no fade the tint is in place on the frame of the press; otherwise the check would meet
    // a colour on its way.
    button->colors.fadeDuration = 0;
    button->colors.pressedColor = Color::red();
    Input::Inject().TouchDown(0, on);
    RunFrames(1);
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed);
    EXPECT_EQ(go->GetComponent<Graphic>()->crossFadeColor(), Color::red());
    Input::Inject().TouchUp(0);
    RunFrames(1);
    EXPECT_EQ(clicks, 3);

    // The mouse goes through the same path as a finger: a press and a release on the button make
    // one more click.
    Input::Inject().MouseMove(on).MouseButton(0, true);
    RunFrames(1);
    Input::Inject().MouseButton(0, false);
    RunFrames(1);
    EXPECT_EQ(clicks, 4);
}

TEST_F(UiEventTest, ScrollRectDragIsHeldWithinTheContent) {
    GameObject* view = Box("View", Rect(100, 500, 500, 500));
    auto* scroll = view->AddComponent<ScrollRect>();
    auto* content = static_cast<RectTransform*>(
        GameObject::Create("Content", view->transform(), *TypeOf<RectTransform>())->transform());
    // Anchors and pivot at the top edge make the content's y 0 at the top and growing as it
    // scrolls. With 1500 of content in a view of 500, the range is 0 to 1000.
    content->set_anchorMin({0, 1});
    content->set_anchorMax({1, 1});
    content->set_pivot({0.5f, 1});
    content->set_sizeDelta({0, 1500});
    content->set_anchoredPosition({0, 0});
    scroll->set_content(content);
    scroll->horizontal = false;
    scroll->inertia = false;
    scroll->movementType = MovementType::Clamped;
    RunFrames(1);
    // The normalized position counts from the bottom, so 1 is the top of the content.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

    auto dragTo = [&](float y) {
        Input::Inject().TouchMove(0, {350, y});
        RunFrames(1);
    };
    Input::Inject().TouchDown(0, {350, 700});
    RunFrames(1);
    dragTo(720);  // the drag starts here
    // Movement counts from where the drag began, at 720, and not from the press at 700: 1020 - 720
    // = 300, which leaves 1 - 300 / 1000 = 0.7.
    dragTo(1020);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 300);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.7f, 1e-5f);
    // Asks for 1680, which is held at the limit of 1000; dragging to 0 below is held at the other
    // end.
    dragTo(2400);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 1000);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    dragTo(0);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
    Input::Inject().TouchUp(0);
    RunFrames(1);

    scroll->movementType = MovementType::Elastic;
    Input::Inject().TouchDown(0, {350, 900});
    RunFrames(1);
    dragTo(880);
    dragTo(680);  // 200 past the top: shown with resistance
    float y = content->anchoredPosition().y;
    // Elastic content may leave its range but follows the finger only in part, so a pull of 200
    // shows as less than 200.
    EXPECT_LT(y, -50);
    EXPECT_GT(y, -200);
    Input::Inject().TouchUp(0);
    // After the release the content has to spring back by itself, even with inertia off; the
    // condition allows half a pixel.
    EXPECT_TRUE(RunUntil([&] { return std::fabs(content->anchoredPosition().y) < 0.5f; }, 120));

    // Setting the position from code uses the same scale: (1 - 0.25) * 1000 = 750.
    scroll->set_verticalNormalizedPosition(0.25f);
    EXPECT_NEAR(content->anchoredPosition().y, 750, 0.01f);
}

TEST_F(UiEventTest, WidgetsKeepTheirValueRules) {
    auto* slider = Box("Slider", Rect(100, 100, 500, 50))->AddComponent<Slider>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->set_maxValue(10);
    slider->set_wholeNumbers(true);
    slider->set_value(3.6f);
    slider->set_value(20);
    slider->SetValueWithoutNotify(2);
    // 3.6 is rounded to 4 and 20 is held at the maximum of 10. The value set without notice does
    // not appear in the list.
    EXPECT_EQ(values, (std::vector<float>{4, 10}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.2f);
    // The slider spans 100 to 600, so x 350 is halfway and gives 5 out of 10.
    Tap({350, 120});  // halfway along
    EXPECT_EQ(slider->value(), 5);

    auto* group = GameObject::Create("Group")->AddComponent<ToggleGroup>();
    auto* t1 = Box("T1", Rect(100, 300, 100, 100))->AddComponent<Toggle>();
    auto* t2 = Box("T2", Rect(300, 300, 100, 100))->AddComponent<Toggle>();
    // T2 is off before it joins, so turning it on below is a real change that makes the group
    // switch T1 off.
    t2->SetIsOnWithoutNotify(false);
    t1->set_group(group);
    t2->set_group(group);
    t2->set_isOn(true);
    EXPECT_FALSE(t1->isOn());
    t2->set_isOn(false);  // the group keeps one on
    EXPECT_TRUE(t2->isOn());
    // A tap on the other toggle is the way to switch one off: T1 goes on and the group turns T2
    // off.
    Tap({150, 350});
    EXPECT_TRUE(t1->isOn());
    EXPECT_FALSE(t2->isOn());

    auto* field = Box("Field", Rect(100, 500, 500, 100))->AddComponent<InputField>();
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });
    field->contentType = InputContentType::IntegerNumber;
    field->set_characterLimit(5);
    // The letter is dropped and the rest is cut at five characters. The minus sign counts as one
    // of them, so four digits remain.
    field->TypeText("-12a34567");
    EXPECT_EQ(field->text(), "-1234");
    field->Backspace();
    EXPECT_EQ(field->text(), "-123");
    Tap({350, 550});
    EXPECT_TRUE(field->isFocused());
    Input::Inject().Key(KeyCode::Return, true);
    RunFrames(1);
    EXPECT_FALSE(field->isFocused());
    // Return ends the edit once and passes on the current text. The typing and the Backspace
    // before it sent no end event.
    EXPECT_EQ(ended, (std::vector<std::string>{"-123"}));
    field->contentType = InputContentType::Standard;
    field->set_characterLimit(3);
    // The limit counts characters, not bytes: the escaped pair is a single UTF-8 character, so
    // three characters take up four bytes. It holds for text set from code as well as for typed
    // text.
    field->set_text("h\xC3\xA9llo");
    EXPECT_EQ(field->text(), "h\xC3\xA9l");
}

TEST_F(UiEventTest, SpriteSwapShowsEachStatesSpriteOnTheImage) {
    GameObject* go = test::PlaceInPixels("Buy", canvas->transform(), Rect(100, 100, 300, 100))->gameObject();
    auto* image = go->AddComponent<Image>();
    // The sprites have no texture and equal rectangles, so the checks can only tell them apart by
    // identity.
    auto own = Sprite::Create(nullptr, {0, 0, 1, 1});
    auto pressed = Sprite::Create(nullptr, {0, 0, 1, 1});
    auto disabled = Sprite::Create(nullptr, {0, 0, 1, 1});
    image->set_sprite(own);
    auto* button = go->AddComponent<Button>();
    button->set_targetGraphic(image);
    button->transition = Transition::SpriteSwap;
    button->spriteState.pressedSprite = pressed;
    button->spriteState.disabledSprite = disabled;
    const Vector2 on{250, 150};

    Input::Inject().TouchDown(0, on);
    RunFrames(1);
    EXPECT_EQ(image->overrideSprite(), pressed);
    EXPECT_EQ(image->crossFadeColor(), Color::white()) << "a sprite swap leaves the tint alone";
    Input::Inject().TouchUp(0);
    RunFrames(1);
    EXPECT_EQ(image->overrideSprite(), own) << "a state without a sprite shows the image's own";
    button->set_interactable(false);
    // Changing the flag swaps the sprite at once, with no frame in between, and so does setting it
    // back.
    EXPECT_EQ(image->overrideSprite(), disabled);
    button->set_interactable(true);
    EXPECT_EQ(image->overrideSprite(), own);
}

TEST_F(UiEventTest, PrefabButtonsAndTriggersCallTheirBindings) {
    // Both types must be known before the prefab is parsed, because the text refers to them by
    // name.
    RegisterType<UiTestBox>();
    RegisterType<UiTestCounter>();
    auto prefab = PrefabLoader::ParsePrefab(R"({"name": "Dialog", "rectTransform": true,
        "components": [{"type": "UiTestCounter"}],
        "children": [{"name": "Ok", "rectTransform": true,
            "transform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 100]},
            "components": [{"type": "UiTestBox"}, {"type": "Button", "onClick": [
                {"target": "@", "method": "Bump"},
                {"target": "@", "component": "UiTestCounter", "method": "Add", "argument": 5}]}]}]})",
                                            "dialog.prefab");
    ASSERT_TRUE(prefab);
    // The copy's bindings must lead to the copy's own counter; the check that the prefab's counter
    // is still 0 would fail if they pointed back at the original.
    GameObject* dialog = Instantiate(*prefab->root(), canvas->transform());
    auto* dialogRect = static_cast<RectTransform*>(dialog->transform());
    // Pins the dialog to the lower left corner, so that its button of 200 by 100 covers the point
    // tapped below.
    dialogRect->set_anchorMin({0, 0});
    dialogRect->set_anchorMax({0, 0});
    dialogRect->set_pivot({0, 0});
    dialogRect->set_anchoredPosition({0, 0});
    Tap({50, 50});
    auto* counter = dialog->GetComponent<UiTestCounter>();
    // The first binding names no component, so the counter has to be found from the method name;
    // the second names it and passes the 5 from the text.
    EXPECT_EQ(counter->bumps, 1);
    EXPECT_EQ(counter->total, 5);
    EXPECT_EQ(prefab->root()->GetComponent<UiTestCounter>()->bumps, 0);
    EXPECT_EQ(logs->Count(LogType::Error), 0);

    auto* trigger = Box("Trigger", Rect(500, 500, 100, 100))->AddComponent<EventTrigger>();
    int downs = 0;
    trigger->AddListener(EventTriggerType::PointerDown,
                         [&](BaseEventData& e) { downs += dynamic_cast<PointerEventData*>(&e) != nullptr; });
    Tap({550, 550});
    EXPECT_EQ(downs, 1);
}

}  // namespace
