/*
 * Exercises static UI helpers against small object trees built in a headless player: coordinate
 * conversion, list resizing, notch adjustment, name and panel lookup, click blocking, button
 * events and alpha fades. Tests that need a root go through MakeRoot, which sets the screen before
 * it builds the canvas, while the others attach bare rectangles to no parent. The helpers read
 * shared state, namely the screen, the registered cameras and the current root, so the order of
 * set-up matters. Time passes only through RunFrames, and results are read back from transforms,
 * components or the captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "ui/TransformUtility.h"
#include "ui/UGUIEventListener.h"
#include "ui/UIExtension.h"
#include "ui/UIRoot.h"
#include "ui/UIUtil.h"

using namespace RKGame;

namespace {

class UIUtilTest : public test::WithGameServices<test::Headless> {
protected:
    // The camera references are static and outlive a test. They are dropped while the player still
    // exists, so that the next test starts with no camera; the first conversion below depends on
    // that.
    void TearDown() override {
        TransformUtility::ScenceCamera.reset();
        TransformUtility::UGUICamera.reset();
        Headless::TearDown();
    }

    // Leaves a UIRoot ready for use. Screen size and safe area come first because the root may
    // read them while it wakes, and the two frames let its components start before a test measures
    // anything. The width is fixed at 1080, equal to the reference width, so that cases differ in
    // height and safe area only.
    UIRoot* MakeRoot(int screenHeight, eng::Rect safeArea) {
        eng::Screen::SetSize(1080, screenHeight);
        eng::Screen::SetSafeArea(safeArea);
        auto* go = eng::GameObject::Create("UIRoot", nullptr, *eng::TypeOf<eng::RectTransform>());
        go->AddComponent<eng::Canvas>();
        go->AddComponent<eng::CanvasScaler>()->referenceResolution = {1080, 1920};
        auto* root = go->AddComponent<UIRoot>();
        RunFrames(2);
        return root;
    }
    // An orthographic size of 5 is half the visible height in world units. On a 1080 x 2400 screen
    // the half-width is therefore 5 x 1080 / 2400 = 2.25.
    static eng::Camera* OrthoCamera(const char* name, eng::Vector3 position) {
        auto* go = eng::GameObject::Create(name);
        go->transform()->set_position(position);
        auto* cam = go->AddComponent<eng::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 5;
        return cam;
    }
    static eng::GameObject* Rect(const char* name, eng::Transform* parent) {
        return eng::GameObject::Create(name, parent, *eng::TypeOf<eng::RectTransform>());
    }
};

TEST_F(UIUtilTest, WorldAndScreenConversionsThroughTheRegisteredCameras) {
    eng::Screen::SetSize(1080, 2400);
    // Without cameras the engine's overlay rules apply: world units are pixels.
    EXPECT_EQ(TransformUtility::WorldToScreenPoint({12, 34, 5}), eng::Vector2(12, 34));

    TransformUtility::ScenceCamera = OrthoCamera("Main", {0, 0, -10});
    eng::Vector2 centre = TransformUtility::WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 540, 1e-2f);
    EXPECT_NEAR(centre.y, 1200, 1e-2f);
    // x is 540 + 1.125 / 2.25 x 540 = 810, and y is 1200 + 2.5 / 5 x 1200 = 1800.
    eng::Vector2 p = TransformUtility::WorldToScreenPoint({1.125f, 2.5f, 0});  // half-width 5 * 0.45
    EXPECT_NEAR(p.x, 810, 1e-2f);
    EXPECT_NEAR(p.y, 1800, 1e-2f);

    // A rectangle standing at the world origin, seen by the UI camera.
    TransformUtility::UGUICamera = OrthoCamera("UICamera", {0, 0, -10});
    auto* rect = static_cast<eng::RectTransform*>(Rect("Panel", nullptr)->transform());
    eng::Vector2 local;
    // The reverse of the conversion above: both cameras share one pose, so pixel (810, 1800) leads
    // back to (1.125, 2.5). The panel sits unscaled at the origin, which makes local and world
    // offsets equal.
    ASSERT_TRUE(TransformUtility::ScreenPointToLocalPointInRectangle(rect, {810, 1800}, local));
    EXPECT_NEAR(local.x, 1.125f, 1e-3f);
    EXPECT_NEAR(local.y, 2.5f, 1e-3f);
    eng::Vector3 world;
    ASSERT_TRUE(TransformUtility::ScreenPointToWorldPointInRectangle(rect, {540, 1200}, world));
    EXPECT_NEAR(world.x, 0, 1e-3f);
    EXPECT_NEAR(world.y, 0, 1e-3f);
    // A null rectangle is answered with false instead of being dereferenced.
    EXPECT_FALSE(TransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, local));
}

TEST_F(UIUtilTest, GroupItemCountShowsHidesAndGrows) {
    auto* group = Rect("Group", nullptr)->transform();
    for (int i = 0; i < 5; ++i) Rect("Item", group)->AddComponent<eng::LayoutElement>();
    auto* templ = Rect("Cell", nullptr);

    // Shrinking destroys nothing. Children 3 and 4 stay in the group for reuse, but are
    // deactivated and told to ignore layout so that they take up no space.
    UIUtil::SetGroupItemCount(group, 3, templ);
    ASSERT_EQ(group->childCount(), 5);
    for (int i = 0; i < 5; ++i) {
        eng::GameObject* child = group->GetChild(i)->gameObject();
        EXPECT_EQ(child->activeSelf(), i < 3) << i;
        EXPECT_EQ(child->GetComponent<eng::LayoutElement>()->ignoreLayout(), i >= 3) << i;
    }

    // Growing first brings back the two hidden children, then clones the template for the two that
    // are lacking. A clone is named after the template plus its one-based position, so index 5
    // becomes "Cell6".
    UIUtil::SetGroupItemCount(group, 7, templ);
    ASSERT_EQ(group->childCount(), 7);
    EXPECT_EQ(group->GetChild(5)->gameObject()->name(), "Cell6");
    EXPECT_EQ(group->GetChild(6)->gameObject()->name(), "Cell7");
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(group->GetChild(i)->gameObject()->activeSelf()) << i;
}

TEST_F(UIUtilTest, TopBarAdjustmentsFollowTheUnsafeBand) {
    struct Case { int height; eng::Rect safe; float moved; };
    // The band is the screen height less the top edge of the safe area, for example 2640 - 2440 =
    // 200, of which the bar moves half. The first case also has a band of 100 and yet does not
    // move, so height is tested before the band.
    const Case cases[] = {
        {2300, eng::Rect(0, 0, 1080, 2200), 0},    // short screens stay put
        {2400, eng::Rect(0, 0, 1080, 2400), 50},   // no unsafe band: a fixed 50
        {2400, eng::Rect(0, 0, 1080, 2300), 50},   // half of a 100 band
        {2640, eng::Rect(0, 0, 1080, 2440), 100},  // half of a 200 band
    };
    for (const Case& c : cases) {
        // A new player for each case keeps the previous root from being the one that
        // GetCanvasObject returns.
        StartPlayer();
        MakeRoot(c.height, c.safe);
        auto* bar = Rect("Bar", UIUtil::GetCanvasObject()->transform())->transform();
        bar->set_localPosition({0, 500, 0});
        UIUtil::AdjustTopUISafeAreaDouyin(bar);
        EXPECT_FLOAT_EQ(bar->localPosition().y, 500 - c.moved) << c.height;
    }

    // The routine waits for a late safe area, then moves by the whole band.
    StartPlayer();
    UIRoot* root = MakeRoot(2400, eng::Rect(0, 0, 1080, 2300));
    auto* bar = Rect("Bar", root->transform())->transform();
    // Widens the band from 100 to 200 after the root was built, and withholds the safe area for
    // three frames. A routine that used the earlier value would end at -100 instead of -200.
    eng::Screen::SetSafeArea(eng::Rect(0, 0, 1080, 2200));
    eng::Screen::SetSafeAreaUnavailableFrames(3);
    root->StartCoroutine(UIUtil::CoAdjustTopUISafeArea(bar));
    // Starting the coroutine runs it up to its first wait, and the bar must not have moved by
    // then.
    EXPECT_FLOAT_EQ(bar->localPosition().y, 0);
    RunFrames(5);
    EXPECT_FLOAT_EQ(bar->localPosition().y, -200);
}

TEST_F(UIUtilTest, NamesAndPanels) {
    // The result is the text before the first "(". Without a bracket, or with one at the very
    // start, it is empty; "A(b(c)" shows that the first bracket counts and not the last.
    const std::pair<const char*, const char*> names[] = {
        {"PnlShop(Clone)", "PnlShop"}, {"PnlShop", ""}, {"(x)", ""}, {"A(b(c)", "A"}};
    for (auto& [in, out] : names) EXPECT_EQ(UIUtil::GetPnlNameForWidget(in), out) << in;

    UIRoot* root = MakeRoot(2400, eng::Rect(0, 0, 1080, 2400));
    auto* panel = Rect("Panel", root->transform())->transform();
    auto* row = Rect("Row", panel)->transform();
    auto* cell = Rect("Cell", row)->transform();
    EXPECT_EQ(UIUtil::GetUIFullName(cell), "UIRoot->Panel->Row->Cell");
    // The root panel is the ancestor directly below the UIRoot, and a widget already at that level
    // is its own root panel.
    EXPECT_EQ(UIUtil::GetRootPanel(cell), panel);
    EXPECT_EQ(UIUtil::GetRootPanel(panel), panel);
    EXPECT_TRUE(UIUtil::IsUIParent(panel, cell));
    // Parenthood is strict: a transform is not its own parent.
    EXPECT_FALSE(UIUtil::IsUIParent(cell, cell));
    EXPECT_EQ(UIUtil::GetUICanvasOrderInLayer(cell), 0);
    auto* c = row->gameObject()->AddComponent<eng::Canvas>();
    c->set_overrideSorting(true);
    c->set_sortingOrder(42);
    EXPECT_EQ(UIUtil::GetUICanvasOrderInLayer(cell), 42);
    // The canvas on Row sets the order for its child Cell but not for Row itself, so the search
    // begins at the parent.
    EXPECT_EQ(UIUtil::GetUICanvasOrderInLayer(row), 0);
}

TEST_F(UIUtilTest, GuideTargetIsClickableOnlyWhenNothingOfAnotherPanelCoversIt) {
    UIRoot* root = MakeRoot(2400, eng::Rect(0, 0, 1080, 2400));
    // The clickable check needs both a raycaster on the canvas and an event system to find what
    // lies under a screen point.
    root->gameObject()->AddComponent<eng::GraphicRaycaster>();
    eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
    auto box = [](const char* name, eng::Transform* parent, eng::Vector2 size) {
        auto* go = Rect(name, parent);
        static_cast<eng::RectTransform*>(go->transform())->set_sizeDelta(size);
        go->AddComponent<eng::Image>();
        return go;
    };
    eng::GameObject* panel = box("PnlShop", root->transform(), {600, 600});
    eng::GameObject* target = box("BtnBuy", panel->transform(), {200, 200});
    target->AddComponent<eng::Button>();
    auto* rt = static_cast<eng::RectTransform*>(target->transform());
    EXPECT_EQ(UIUtil::RectTransformCenterToScreenPos(rt), eng::Vector2(540, 1200));
    // The button's own panel lies under the same point, but as its parent it is drawn beneath and
    // does not block it.
    EXPECT_TRUE(UIUtil::CheckUICurrentClickable(rt));

    // A later sibling is drawn on top, and 1080 x 400 around the centre covers the whole 200 x 200
    // button.
    eng::GameObject* cover = box("PnlToast", root->transform(), {1080, 400});
    EXPECT_FALSE(UIUtil::CheckUICurrentClickable(rt));
    cover->SetActive(false);
    EXPECT_TRUE(UIUtil::CheckUICurrentClickable(rt));

    // Only the parent is switched off. The target's own flag stays set, so the check has to look
    // at its state in the hierarchy; the log names the target by its full path.
    panel->SetActive(false);
    EXPECT_FALSE(UIUtil::CheckUICurrentClickable(rt));
    EXPECT_TRUE(logs->Contains("Guide Failed for Target Control(UIRoot->PnlShop->BtnBuy) isn't active"));
}

TEST_F(UIUtilTest, AddEventWiresClicksOnceBouncedAndRefusesNull) {
    eng::Button* btn = Rect("Btn", nullptr)->AddComponent<eng::Button>();
    int first = 0, second = 0;
    UIUtil::AddEvent(btn, [&] { ++first; }, true, true);
    UIUtil::AddEvent(btn, [&] { ++second; }, false, true);
    // The second AddEvent reuses the listener that the first one attached and adds its callback
    // beside the earlier one, so one press runs both.
    EXPECT_EQ(btn->gameObject()->GetComponents<PointerListener>().size(), 1u);
    btn->Press();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    eng::PointerEventData e;
    btn->GetComponent<PointerListener>()->OnPointerDown(e);
    // Twelve frames are enough for the press animation to settle at 0.9 of the size, and for the
    // release to bring it back.
    RunFrames(12);
    EXPECT_NEAR(btn->transform()->localScale().x, 0.9f, 1e-3f);
    btn->GetComponent<PointerListener>()->OnPointerUp(e);
    RunFrames(12);
    EXPECT_NEAR(btn->transform()->localScale().x, 1.0f, 1e-3f);

    UIUtil::AddEvent(nullptr, [] {});
    EXPECT_TRUE(logs->Contains("!!!!!AddEvent to a NULL button!!!!!!!!"));
}

TEST_F(UIUtilTest, FadeToAlphaEndsExactlyOnTheTarget) {
    auto* go = Rect("Form", nullptr);
    auto* group = go->AddComponent<eng::CanvasGroup>();
    auto* host = go->AddComponent<eng::Image>();
    RunFrames(1);
    host->StartCoroutine(UIExtension::FadeToAlpha(group, 0, 0.3f));
    int frames = 0;
    float half = -1;
    // The limit of 60 frames turns a fade that never ends into a failure instead of a hang.
    while (group->alpha() > 0 && frames < 60) {
        RunFrames(1);
        // About 18 frames of 1/60 s make up 0.3 s, so after 8 the alpha should be near 1 - 8 / 18
        // = 0.56. If the loop ended earlier, half would stay at -1 and fail the lower bound.
        if (++frames == 8) half = group->alpha();
    }
    EXPECT_GE(frames, 16);
    EXPECT_LE(frames, 19);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 0.7f);

    // With no duration the target is reached inside StartCoroutine, before another frame runs.
    host->StartCoroutine(UIExtension::FadeToAlpha(group, 0.75f, 0));
    EXPECT_EQ(group->alpha(), 0.75f);
}

}  // namespace
