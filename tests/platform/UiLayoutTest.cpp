/*
 * Checks where rectangles end up on a simulated screen, by building small object trees and
 * comparing their world corners with positions worked out by hand. The fixture sets the screen
 * size, makes a canvas whose scaler works against a 1080 x 2400 reference, and hangs nodes below
 * it. Rectangle setters are read back at once, while changes to the screen size or the scaler's
 * fields take effect when a frame is run. The same canvas pointer serves the tests of sorting,
 * camera view, groups and layout, so it has to be set before the root is asked for. Two tests
 * build their trees from prefab JSON to check that fields arrive in the components.
 */
#include <gtest/gtest.h>

#include "engine/PrefabLoader.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Layout.h"
#include "support/Headless.h"

using namespace eng;

namespace {

// Corner 0 is the lower left and corner 2 the upper right, so two of the four are enough as long
// as nothing is rotated. Under the canvas that MakeCanvas builds, world units are screen pixels,
// which is why the result can be compared with pixel positions directly.
Rect ScreenRect(const RectTransform* rt) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    return Rect::MinMax(c[0].x, c[0].y, c[2].x, c[2].y);
}

// Compares the four edges rather than position and size, so a failure shows which side moved. The
// 0.01 pixel slack covers float rounding at scales such as 720 / 1080, and the label tells apart
// the cases of a loop.
void ExpectRect(Rect got, Rect want, const std::string& what) {
    EXPECT_NEAR(got.xMin(), want.xMin(), 0.01f) << what;
    EXPECT_NEAR(got.yMin(), want.yMin(), 0.01f) << what;
    EXPECT_NEAR(got.xMax(), want.xMax(), 0.01f) << what;
    EXPECT_NEAR(got.yMax(), want.yMax(), 0.01f) << what;
}

class UiLayoutTest : public test::Headless {
protected:
    // The screen size must be set before the scaler computes from it. Calling Handle applies the
    // scale at once, so a test may read scaled corners without running a frame first, as the one
    // for prefab rectangles does.
    void MakeCanvas(int w, int h) {
        Screen::SetSize(w, h);
        auto* go = GameObject::Create("Canvas", nullptr, *TypeOf<RectTransform>());
        canvas = go->AddComponent<Canvas>();
        scaler = go->AddComponent<CanvasScaler>();
        scaler->referenceResolution = {1080, 2400};
        scaler->Handle();
    }

    // The size is a delta to the anchored area: with both anchors equal it is the size itself,
    // with anchors {0, 0} and {1, 1} it is added to the parent's size, so {} fills the parent
    // exactly. The position runs from the anchor point to the pivot, in canvas units.
    RectTransform* Node(const char* name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                        Vector2 pos, Vector2 size) {
        auto* rt = static_cast<RectTransform*>(GameObject::Create(name, parent, *TypeOf<RectTransform>())->transform());
        rt->set_anchorMin(anchorMin);
        rt->set_anchorMax(anchorMax);
        rt->set_pivot(pivot);
        rt->set_sizeDelta(size);
        rt->set_anchoredPosition(pos);
        return rt;
    }

    // The cast is unchecked and needs the canvas to sit on a rectangle. MakeCanvas creates the
    // object with one; the camera test starts from a plain transform and checks the swap before
    // using this.
    RectTransform* root() const { return static_cast<RectTransform*>(canvas->transform()); }

    Canvas* canvas = nullptr;
    CanvasScaler* scaler = nullptr;
};

TEST_F(UiLayoutTest, AnchoredRectanglesFollowTheScreenSize) {
    MakeCanvas(1080, 2400);
    RectTransform* panel = Node("Panel", root(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    // Offsets run from the anchors to the matching corner, so a positive minimum and a negative
    // maximum both pull the edge inwards: 20 left, 30 bottom, 20 right, 40 top.
    panel->set_offsetMin({20, 30});
    panel->set_offsetMax({-20, -40});
    // Anchor and pivot are both the upper right corner, so the box hangs 10 units in from it. Its
    // left edge is 10 + 200 = 210 units from the right of the screen and its bottom 10 + 100 = 110
    // from the top.
    RectTransform* corner = Node("Close", root(), {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100});
    RectTransform* box = Node("Box", root(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {}, {300, 200});
    // Placed from the panel's lower left corner, not the canvas's, so the panel's insets add up
    // with its own offset: 20 + 5 = 25 across and 30 + 5 = 35 up.
    RectTransform* inner = Node("Inner", panel, {0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50});

    struct Case {
        int w, h;
    };
    for (Case c : {Case{1080, 2400}, Case{720, 1280}, Case{1440, 3200}}) {
        Screen::SetSize(c.w, c.h);
        // The new screen size reaches the canvas through the scaler, which needs a frame to pick
        // it up.
        RunFrames(1);
        const float W = float(c.w), H = float(c.h), s = W / 1080.0f;
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NEAR(canvas->scaleFactor(), s, 1e-5f) << at;
        // The match value is left at its default and the scale follows the width alone, so the
        // height in units varies with the screen's shape: 1280 / (720 / 1080) = 1920 units at 720
        // x 1280.
        EXPECT_NEAR(root()->sizeDelta().y, H / s, 0.01f) << at;
        ExpectRect(ScreenRect(root()), Rect(0, 0, W, H), at + " canvas");
        ExpectRect(ScreenRect(panel), Rect::MinMax(20 * s, 30 * s, W - 20 * s, H - 40 * s), at + " panel");
        ExpectRect(ScreenRect(corner), Rect::MinMax(W - 210 * s, H - 110 * s, W - 10 * s, H - 10 * s), at + " corner");
        ExpectRect(ScreenRect(box), Rect::MinMax(W / 2, H / 2, W / 2 + 300 * s, H / 2 + 200 * s), at + " box");
        ExpectRect(ScreenRect(inner), Rect::MinMax(25 * s, 35 * s, 75 * s, 85 * s), at + " inner");
        // Anchored positions are in canvas units, so a change of scale must leave them as they
        // were written.
        EXPECT_EQ(corner->anchoredPosition(), Vector2(-10, -10)) << at;

        Vector2 local;
        // The middle of the corner box: 10 + 200 / 2 = 110 units from the right and 10 + 100 / 2 =
        // 60 from the top. The local point is measured from the pivot, so it should come out as
        // (-100, -50) at each size.
        Vector2 centre{W - 110 * s, H - 60 * s};
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(corner, centre, nullptr, local));
        EXPECT_NEAR(local.x, corner->rect().center().x, 0.01f) << at;
        EXPECT_NEAR(local.y, corner->rect().center().y, 0.01f) << at;
        EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(corner, centre));
        // Five units from the right edge lies in the 10 unit gap beside the box, at a height where
        // the box would otherwise be hit.
        EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(corner, {W - 5 * s, H - 60 * s}));
    }
}

TEST_F(UiLayoutTest, ScalerBlendsWidthAndHeightOnALogScale) {
    MakeCanvas(720, 1280);
    struct Case {
        ScreenMatchMode mode;
        float match;
        float scale;
    };
    // The two ratios are 0.667 and 0.533. Halfway on a log scale is their geometric mean, about
    // 0.596, where a plain average would give 0.6; the tolerance is tight enough to tell them
    // apart.
    const float sx = 720.0f / 1080, sy = 1280.0f / 2400;
    // Expand takes the smaller ratio, so the canvas is at least as large as the reference both
    // ways; Shrink takes the larger one. Their match value is 0, which would give the width's
    // ratio, so the Expand case also shows that the value is not used there.
    for (Case c : {Case{ScreenMatchMode::MatchWidthOrHeight, 0, sx}, Case{ScreenMatchMode::MatchWidthOrHeight, 1, sy},
                   Case{ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(sx * sy)},
                   Case{ScreenMatchMode::Expand, 0, sy}, Case{ScreenMatchMode::Shrink, 0, sx}}) {
        scaler->screenMatchMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        RunFrames(1);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << int(c.mode) << " " << c.match;
        // The root grows as the scale drops, so that units times scale still cover the screen: 720
        // / 0.533 = 1350 units for Expand.
        EXPECT_NEAR(root()->sizeDelta().x, 720 / c.scale, 0.01f);
    }
}

TEST_F(UiLayoutTest, AnchoredPositionAndLocalPositionStayInStep) {
    MakeCanvas(1080, 2400);
    RectTransform* parent = Node("Parent", root(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 300});
    RectTransform* child = Node("Child", parent, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50});
    // The parent is 400 x 300 around its centre, so its lower left corner is at (-200, -150).
    // Adding the anchored (10, 20) gives (-190, -130).
    EXPECT_EQ(child->localPosition(), Vector3(-190, -130, 0));

    child->set_localPosition({50, 60, 7});  // written as a plain transform: taken over
    // Found by going back from the local position to the anchor corner: 50 + 200 = 250 and 60 +
    // 150 = 210.
    EXPECT_EQ(child->anchoredPosition(), Vector2(250, 210));
    parent->set_sizeDelta({600, 300});  // the parent's corner moves; the offset from it stays
    EXPECT_EQ(child->anchoredPosition(), Vector2(250, 210));
    // The corner is now at (-300, -150), so x becomes 250 - 300 = -50 and y stays 210 - 150 = 60.
    // The depth of 7 has no anchored counterpart in the plane and is kept.
    EXPECT_EQ(child->localPosition(), Vector3(-50, 60, 7));

    RectTransform* fill = Node("Fill", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    fill->set_offsetMin({10, 10});
    fill->set_offsetMax({-30, -10});
    // The parent is 600 x 300 by now: 600 - 10 - 30 = 560 wide and 300 - 10 - 10 = 280 high.
    // Uneven insets also shift the centre by (10 - 30) / 2 = -10, which the anchored position
    // shows.
    EXPECT_EQ(fill->rect().size(), Vector2(560, 280));
    EXPECT_EQ(fill->anchoredPosition(), Vector2(-10, 0));
    fill->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_EQ(fill->rect().width, 100);
    // The anchors still span the parent's 600 units, so a width of 100 has to be stored as 100 -
    // 600 = -500.
    EXPECT_EQ(fill->sizeDelta().x, -500);
}

TEST_F(UiLayoutTest, PrefabRectanglesLandByTheirAnchorsNotTheirStoredPositions) {
    MakeCanvas(720, 1280);  // a canvas of 1080 x 1920 units
    auto prefab = PrefabLoader::ParsePrefab(R"({"name": "Form", "rectTransform": true,
        "transform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "children": [{"name": "Close", "rectTransform": true,
            "transform": {"localPosition": [123, 456, 0], "anchorMin": [1, 1], "anchorMax": [1, 1],
                          "pivot": [1, 1], "anchoredPosition": [-10, -10], "sizeDelta": [100, 100]}},
            {"name": "Badge", "rectTransform": true,
             "transform": {"localPosition": [1, 2, 3], "anchoredPosition": [30, 40]}}]})",
                                            "form.prefab");
    ASSERT_TRUE(prefab);
    // The instance goes straight under the canvas because its anchors only give a place relative
    // to a parent's rectangle.
    GameObject* form = Instantiate(*prefab->root(), root());
    auto* close = static_cast<RectTransform*>(form->transform()->Find("Close"));
    ASSERT_NE(close, nullptr);
    const float s = 720.0f / 1080;
    // The stored local position (123, 456) disagrees with the anchors on purpose. The anchors win:
    // the box spans 10 to 110 units from the right and top edges, which is 646.7 to 713.3 pixels
    // across at a scale of 2 / 3.
    ExpectRect(ScreenRect(close), Rect::MinMax(720 - 110 * s, 1280 - 110 * s, 720 - 10 * s, 1280 - 10 * s), "close");
    EXPECT_NEAR(close->position().x, 720 - 10 * s, 0.01f);  // the plain transform reads it too
    auto* badge = static_cast<RectTransform*>(form->transform()->Find("Badge"));
    // Depth is the one part of the stored local position that counts, since anchors say nothing
    // about it: x and y come from the anchored position, z stays 3.
    EXPECT_EQ(badge->anchoredPosition3D(), Vector3(30, 40, 3));
    // The JSON gives this node no anchors or pivot, so the defaults at the centre apply: 360 + 30
    // * 2 / 3 = 380 pixels.
    EXPECT_NEAR(ScreenRect(badge).center().x, 360 + 30 * s, 0.01f);
    EXPECT_EQ(logs->Count(LogType::Error), 0);
}

TEST_F(UiLayoutTest, NestedCanvasesInheritSortingUnlessTheyOverrideIt) {
    MakeCanvas(1080, 2400);
    canvas->set_sortingOrder(5);
    // Three canvases nested below the root, each inside the one before. Only the middle one will
    // override sorting, so the outer and the inner one show the two sides of the rule.
    auto* a = Node("A", root(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {})->gameObject()->AddComponent<Canvas>();
    auto* b = Node("B", a->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {})->gameObject()->AddComponent<Canvas>();
    auto* c = Node("C", b->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {})->gameObject()->AddComponent<Canvas>();
    b->set_overrideSorting(true);
    b->set_sortingOrder(12);

    EXPECT_EQ(a->sortingOrder(), 5);
    EXPECT_EQ(b->sortingOrder(), 12);
    // The nearest canvas above that overrides decides, so the innermost takes 12 from its parent
    // and not 5 from the root.
    EXPECT_EQ(c->sortingOrder(), 12);
    EXPECT_EQ(c->rootCanvas(), canvas);
    EXPECT_TRUE(canvas->isRootCanvas());
    EXPECT_FALSE(c->isRootCanvas());
    canvas->set_sortingOrder(7);
    // Once the override is off, the 12 that was stored no longer counts, and the innermost canvas
    // reads through to the root's new order of 7.
    b->set_overrideSorting(false);
    EXPECT_EQ(c->sortingOrder(), 7);
    EXPECT_EQ(c->scaleFactor(), canvas->scaleFactor());
}

TEST_F(UiLayoutTest, CameraCanvasFillsTheCameraViewAtItsPlaneDistance) {
    Screen::SetSize(1080, 2400);
    auto* cam = GameObject::Create("UICamera")->AddComponent<Camera>();
    // The offset from the origin makes sure the canvas follows the camera: the plane lies at z =
    // -20 + 50 = 30, which line-up at the origin would not tell apart from the distance itself.
    cam->transform()->set_position({5, 0, -20});
    GameObject* go = GameObject::Create("Canvas");  // a plain transform: the canvas swaps in a rectangle
    canvas = go->AddComponent<Canvas>();
    ASSERT_NE(dynamic_cast<RectTransform*>(go->transform()), nullptr);
    canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
    canvas->set_worldCamera(cam);
    canvas->set_planeDistance(50);
    RunFrames(1);

    EXPECT_EQ(canvas->eventCamera(), cam);
    Vector3 c[4];
    root()->GetWorldCorners(c);
    EXPECT_NEAR(c[0].z, 30, 1e-3f);
    // Opposite corners of the canvas, projected back through the camera, have to meet the corners
    // of the screen; that proves both its size and its centring.
    Vector2 lo = RectTransformUtility::WorldToScreenPoint(cam, c[0]),
            hi = RectTransformUtility::WorldToScreenPoint(cam, c[2]);
    EXPECT_NEAR(lo.x, 0, 0.05f);
    EXPECT_NEAR(lo.y, 0, 0.05f);
    EXPECT_NEAR(hi.x, 1080, 0.05f);
    EXPECT_NEAR(hi.y, 2400, 0.05f);

    RectTransform* box = Node("Box", root(), {0, 0}, {0, 0}, {0, 0}, {100, 200}, {50, 50});
    Vector2 local;
    // There is no scaler here, so a unit is a pixel and the local point is the distance from the
    // box's lower left pivot: 110 - 100 = 10 and 230 - 200 = 30.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {110, 230}, cam, local));
    EXPECT_NEAR(local.x, 10, 0.01f);
    EXPECT_NEAR(local.y, 30, 0.01f);
    // The same point misses without the camera, because it is then taken as a position in the
    // canvas's world. Callers have to pass the canvas's event camera.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {110, 230}, nullptr));
}

TEST_F(UiLayoutTest, CanvasGroupsCombineDownTheHierarchy) {
    MakeCanvas(1080, 2400);
    RectTransform* outer = Node("Outer", root(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    RectTransform* inner = Node("Inner", outer, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    RectTransform* leaf = Node("Leaf", inner, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    auto* a = outer->gameObject()->AddComponent<CanvasGroup>();
    auto* b = inner->gameObject()->AddComponent<CanvasGroup>();
    a->set_alpha(0.5f);
    b->set_alpha(0.5f);
    a->set_interactable(false);
    // Alpha multiplies along the way up, 0.5 * 0.5 = 0.25, while one group that is not
    // interactable is enough to switch off interaction below it. Raycasts are a separate flag and
    // stay allowed.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->gameObject()), 0.25f);
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(leaf->gameObject()));
    EXPECT_TRUE(CanvasGroup::AllowsRaycasts(leaf->gameObject()));
    // The walk upwards ends at this group, so the outer alpha and its interaction block no longer
    // reach the leaf.
    b->set_ignoreParentGroups(true);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->gameObject()), 0.5f);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(leaf->gameObject()));
    // A disabled group is passed over together with its flag to ignore parents. The alpha is 0.5
    // as before, but now it is the outer group's, which the return of the interaction block
    // confirms.
    b->set_enabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->gameObject()), 0.5f);
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(leaf->gameObject()));
}

TEST_F(UiLayoutTest, PrefabsSetUiComponentsByFieldName) {
    auto prefab = PrefabLoader::ParsePrefab(R"({"name": "Root", "rectTransform": true, "components": [
            {"type": "Canvas", "renderMode": "WorldSpace", "overrideSorting": true, "sortingOrder": 4},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 2400],
             "matchWidthOrHeight": 1},
            {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": false},
            {"type": "GraphicRaycaster"},
            {"type": "ScrollRect", "content": "@Content", "movementType": "Clamped", "horizontal": false}],
        "children": [{"name": "Content", "rectTransform": true, "components": [
            {"type": "VerticalLayoutGroup", "padding": {"left": 1, "right": 2, "top": 3, "bottom": 4}, "spacing": 7,
             "childAlignment": "MiddleCenter", "childControlWidth": false, "childForceExpandHeight": false},
            {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"},
            {"type": "LayoutElement", "ignoreLayout": true, "preferredHeight": 30, "flexibleWidth": 2}]}]})",
                                            "root.prefab");
    ASSERT_TRUE(prefab);
    GameObject* go = prefab->root();
    auto* c = go->GetComponent<Canvas>();
    EXPECT_EQ(c->renderMode(), RenderMode::WorldSpace);
    EXPECT_TRUE(c->overrideSorting());
    EXPECT_EQ(c->sortingOrder(), 4);
    auto* scaler = go->GetComponent<CanvasScaler>();
    EXPECT_EQ(scaler->referenceResolution, Vector2(1080, 2400));
    EXPECT_EQ(scaler->matchWidthOrHeight, 1);
    auto* group = go->GetComponent<CanvasGroup>();
    EXPECT_EQ(group->alpha(), 0.5f);
    EXPECT_FALSE(group->interactable());
    EXPECT_FALSE(group->blocksRaycasts());
    auto* scroll = go->GetComponent<ScrollRect>();
    GameObject* content = go->transform()->Find("Content")->gameObject();
    // The "@Content" reference names a child that appears later in the JSON, so it can only be
    // bound once the children exist.
    EXPECT_EQ(scroll->content(), content->transform());
    EXPECT_EQ(scroll->movementType, MovementType::Clamped);
    EXPECT_FALSE(scroll->horizontal);
    auto* v = content->GetComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom. Four different values make a swapped pair show up.
    EXPECT_EQ(v->padding(), (RectOffset{1, 2, 3, 4}));
    EXPECT_EQ(v->spacing(), 7);
    EXPECT_EQ(v->childAlignment(), TextAnchor::MiddleCenter);
    EXPECT_FALSE(v->childControlWidth());
    // Left out of the JSON, unlike its neighbours, so this checks that the default of true
    // survives.
    EXPECT_TRUE(v->childControlHeight());
    EXPECT_FALSE(v->childForceExpandHeight());
    EXPECT_EQ(content->GetComponent<ContentSizeFitter>()->verticalFit(), FitMode::PreferredSize);
    auto* e = content->GetComponent<LayoutElement>();
    EXPECT_TRUE(e->ignoreLayout());
    EXPECT_EQ(e->preferredHeight(), 30);
    EXPECT_EQ(e->flexibleWidth(), 2);
    // Also absent from the JSON; it keeps -1, while the fields that were given are set.
    EXPECT_EQ(e->minWidth(), -1);
    EXPECT_EQ(logs->Count(LogType::Error), 0);
}

// Adds a list under the canvas whose children a layout group places. The list must be assigned
// before Item or Slot is used, since both go through it.
class UiLayoutGroupTest : public UiLayoutTest {
protected:
    // The starting size of 10 x 10 matches no expected slot, so a child the layout skipped is easy
    // to tell from one it placed.
    RectTransform* Item(const char* name, float preferredHeight) {
        RectTransform* rt = Node(name, list, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
        rt->gameObject()->AddComponent<LayoutElement>()->set_preferredHeight(preferredHeight);
        return rt;
    }
    /// Top edge measured down from the list's top, and height.
    std::pair<float, float> Slot(RectTransform* rt) {
        // Screen y grows upwards, hence the subtraction from the list's top. The results are
        // pixels and equal layout units only at scale 1, which is why these tests use the
        // reference size.
        Rect r = ScreenRect(rt), l = ScreenRect(list);
        return {l.yMax() - r.yMax(), r.height};
    }
    RectTransform* list = nullptr;
};

TEST_F(UiLayoutGroupTest, VerticalGroupStacksChildrenAndTheFitterSizesTheList) {
    MakeCanvas(1080, 2400);
    // With the pivot at the top left, the list grows downwards when the fitter changes its height,
    // and its left edge stays at x = 0.
    list = Node("List", root(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 10});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->set_padding({10, 10, 20, 20});
    group->set_spacing(5);
    group->set_childForceExpandHeight(false);
    list->gameObject()->AddComponent<ContentSizeFitter>()->set_verticalFit(FitMode::PreferredSize);
    RectTransform* a = Item("A", 100);
    RectTransform* hidden = Item("Hidden", 500);
    // An inactive child takes neither its height nor a gap.
    hidden->gameObject()->SetActive(false);
    RectTransform* b = Item("B", 50);
    RectTransform* badge = Item("Badge", 70);
    badge->gameObject()->GetComponent<LayoutElement>()->set_ignoreLayout(true);
    RectTransform* c = Item("C", 80);
    RunFrames(1);

    // Each top is the one before plus its height and the spacing: 20 of padding for A, 20 + 100 +
    // 5 = 125 for B, 125 + 50 + 5 = 180 for C. Neither the hidden child nor the badge leaves a
    // hole.
    EXPECT_EQ(Slot(a), std::make_pair(20.0f, 100.0f));
    EXPECT_EQ(Slot(b), std::make_pair(125.0f, 50.0f));
    EXPECT_EQ(Slot(c), std::make_pair(180.0f, 80.0f));
    // The group also sets the width: 400 less 10 of padding on either side.
    EXPECT_EQ(ScreenRect(c).width, 380);
    EXPECT_EQ(ScreenRect(c).xMin(), 10);
    EXPECT_EQ(list->rect().height, 20 + 100 + 5 + 50 + 5 + 80 + 20);
    EXPECT_EQ(badge->sizeDelta(), Vector2(10, 10));  // left alone

    // Nothing the layout reads changed: a moved child keeps its place.
    b->set_anchoredPosition(b->anchoredPosition() + Vector2(3, 0));
    RunFrames(1);
    EXPECT_EQ(ScreenRect(b).xMin(), 13);

    hidden->gameObject()->SetActive(true);
    RunFrames(1);
    // Sibling order decides the place, so the shown child comes in between A and B and pushes B to
    // 125 + 500 + 5 = 630.
    EXPECT_EQ(Slot(hidden), std::make_pair(125.0f, 500.0f));
    EXPECT_EQ(Slot(b), std::make_pair(630.0f, 50.0f));
    // The rebuild places the children afresh, so the 3 units that B had been moved by are gone.
    EXPECT_EQ(ScreenRect(b).xMin(), 10);
    EXPECT_EQ(list->rect().height, 280 + 505);
}

TEST_F(UiLayoutGroupTest, GridFillsRowsFromTheUpperLeft) {
    MakeCanvas(1080, 2400);
    list = Node("Grid", root(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {500, 500});
    auto* grid = list->gameObject()->AddComponent<GridLayoutGroup>();
    grid->set_cellSize({100, 50});
    grid->set_spacing({10, 20});
    grid->set_constraint(GridConstraint::FixedColumnCount);
    // Three cells would fit in one row, needing 3 * 100 + 2 * 10 = 320 of 500 units. The limit of
    // two columns is what sends the third to a second row.
    grid->set_constraintCount(2);
    RectTransform* cells[3] = {Item("0", 0), Item("1", 0), Item("2", 0)};
    // Lays out the list at once, so no frame has to be run before the corners are read.
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);

    // Steps are cell plus spacing: 100 + 10 = 110 across and 50 + 20 = 70 down. The items' own
    // preferred height of 0 plays no part, as the cell size rules.
    const Vector2 want[3] = {{0, 0}, {110, 0}, {0, 70}};  // left, and down from the top
    for (int i = 0; i < 3; ++i) {
        Rect r = ScreenRect(cells[i]);
        EXPECT_EQ(r.xMin(), want[i].x) << i;
        EXPECT_EQ(Slot(cells[i]), std::make_pair(want[i].y, 50.0f)) << i;
        EXPECT_EQ(r.width, 100) << i;
    }
    // Two rows and the gap between them: 50 + 20 + 50.
    EXPECT_EQ(grid->preferredHeight(), 120);
}

}  // namespace
