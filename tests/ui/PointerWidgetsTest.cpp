/*
 * Drives pointer widgets with simulated taps and checks which handlers run and in what order. The
 * fixture builds a canvas with a raycaster and an event system, and its helpers place images and
 * buttons by screen pixels, so a tap position can be compared directly with the boxes. Boxes made
 * later lie over earlier ones, which is why overlays are created last. Buttons report into one
 * shared list of names. The last two tests send no taps: they look at registration with EasyInput
 * and at image materials.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/EasyInput.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "ui/UGUIEventListener.h"
#include "ui/UIGray.h"
#include "ui/UIIgnoreRaycase.h"
#include "ui/UITouchPenetrate.h"

using namespace RKGame;

namespace {

class PointerWidgetsTest : public test::WithGameServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        eng::Screen::SetSize(1080, 2400);
        auto* go = eng::GameObject::Create("Canvas", nullptr, *eng::TypeOf<eng::RectTransform>());
        go->AddComponent<eng::Canvas>();
        go->AddComponent<eng::GraphicRaycaster>();
        canvas = go->transform();
        eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
    }

    /// An image covering `px` (screen pixels; the canvas has scale 1).
    eng::GameObject* Box(const char* name, eng::Transform* parent, eng::Rect px) {
        auto* go = eng::GameObject::Create(name, parent, *eng::TypeOf<eng::RectTransform>());
        auto* rt = static_cast<eng::RectTransform*>(go->transform());
        // With both anchors and the pivot in the lower left corner, sizeDelta is the box's full
        // size and anchoredPosition is the distance from the parent's lower left corner to its
        // own.
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({0, 0});
        rt->set_pivot({0, 0});
        rt->set_sizeDelta(px.size());
        eng::Vector3 c[4];
        // The parent's corner has to come off because positions are relative to it: a label at
        // (100, 100) inside a button at (100, 100) gets (0, 0). Without this it would land at
        // (200, 200).
        if (auto* p = rt->parentRect()) p->GetWorldCorners(c);
        rt->set_anchoredPosition(px.min() - eng::Vector2(c[0].x, c[0].y));
        go->AddComponent<eng::Image>();
        return go;
    }
    eng::GameObject* Box(const char* name, eng::Rect px) { return Box(name, canvas, px); }

    eng::Button* ButtonBox(const char* name, eng::Rect px) {
        auto* b = Box(name, px)->AddComponent<eng::Button>();
        // The lambda keeps the bare pointer, so the name must outlive the button; the tests pass
        // string literals.
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }

    eng::Transform* canvas = nullptr;
    // Names of clicked buttons, in the order the clicks arrived. SetUp does not empty it, so a
    // test that calls SetUp again has to think of leftovers.
    std::vector<std::string> clicks;
};

TEST_F(PointerWidgetsTest, TouchPenetratePassesTapsDown) {
    struct Case { bool oneLayer; std::vector<std::string> expected; };
    // The tap at (300, 300) lies in the overlay and in both buttons. With one layer it reaches
    // just the button directly below the overlay; otherwise it goes on downwards, so Upper comes
    // before Lower.
    const Case cases[] = {{true, {"Upper"}}, {false, {"Upper", "Lower"}}};
    for (const Case& c : cases) {
        SetUp();  // a fresh player
        ButtonBox("Lower", eng::Rect(100, 100, 400, 400));
        ButtonBox("Upper", eng::Rect(150, 150, 400, 400));
        auto* overlay = Box("Overlay", eng::Rect(0, 0, 1080, 1000))->AddComponent<UITouchPenetrate>();
        overlay->PenetrateOneLayer = c.oneLayer;
        clicks.clear();
        Tap({300, 300});
        EXPECT_EQ(clicks, c.expected) << "one layer " << c.oneLayer;
    }
}

// The label is a child of the button and covers it, so it is the first thing under the overlay.
// The tap is not passed up from the label to its parent button, which is why no click is recorded.
TEST_F(PointerWidgetsTest, TouchPenetrateStopsAtALabelAndSurvivesStackedOverlays) {
    eng::Button* button = ButtonBox("Button", eng::Rect(100, 100, 400, 400));
    Box("Label", button->transform(), eng::Rect(100, 100, 400, 400));
    Box("Overlay", eng::Rect(0, 0, 1080, 1000))->AddComponent<UITouchPenetrate>();
    Tap({300, 300});
    EXPECT_TRUE(clicks.empty());  // the label below has no handler of its own

    // Two overlays over a button hand the tap on without bouncing it between them.
    SetUp();  // a fresh player
    ButtonBox("Target", eng::Rect(100, 100, 400, 400));
    Box("First", eng::Rect(0, 0, 1080, 1000))->AddComponent<UITouchPenetrate>();
    Box("Second", eng::Rect(0, 0, 1080, 1000))->AddComponent<UITouchPenetrate>();
    Tap({300, 300});
    // Comparing the whole list also catches a tap delivered twice, which would leave two entries.
    EXPECT_EQ(clicks, std::vector<std::string>{"Target"});
}

TEST_F(PointerWidgetsTest, ListenersReportClicksPressesAndReleases) {
    eng::GameObject* box = Box("Box", eng::Rect(0, 0, 500, 500));
    UGUIEventListener* listener = UGUIEventListener::Get(box);
    // Get adds a listener at the first call and hands back the same one afterwards, so handlers
    // set through separate calls end up on one component. A null object gives null.
    EXPECT_EQ(UGUIEventListener::Get(box), listener);
    EXPECT_EQ(UGUIEventListener::Get(nullptr), nullptr);
    eng::GameObject* clicked = nullptr;
    int triggerClicks = 0;
    listener->onClick = [&](eng::GameObject* go) { clicked = go; };
    listener->AddListener(eng::EventTriggerType::PointerClick, [&](eng::BaseEventData&) { ++triggerClicks; });
    Tap({100, 100});
    EXPECT_EQ(clicked, box);
    EXPECT_EQ(triggerClicks, 1);

    // This box shares no pixel with the first one, which ends at 500, so the tap at (700, 700)
    // concerns this listener alone.
    eng::GameObject* other = Box("Other", eng::Rect(600, 600, 300, 300));
    auto* pointer = other->AddComponent<PointerListener>();
    std::vector<std::string> seen;
    pointer->PointerDown = [&](eng::PointerEventData&) { seen.push_back("down"); };
    pointer->PointerUp = [&](eng::PointerEventData&) { seen.push_back("up"); };
    Tap({700, 700});
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
}

// Registration covers the component's own object and its children, inactive ones included. It
// happens when the component starts, not when it is added, hence the check before and after one
// frame. Destruction also takes effect during a frame, so the second half runs one before looking
// again.
TEST_F(PointerWidgetsTest, IgnoreRaycaseRegistersItsGraphicsUntilDestroyed) {
    eng::GameObject* panel = Box("Panel", eng::Rect(0, 0, 500, 500));
    eng::GameObject* icon = Box("Icon", panel->transform(), eng::Rect(0, 0, 50, 50));
    eng::GameObject* hiddenIcon = Box("Hidden", panel->transform(), eng::Rect(0, 0, 50, 50));
    hiddenIcon->SetActive(false);
    panel->AddComponent<UIIgnoreRaycase>();
    EXPECT_FALSE(EasyInput::IsIgnoredUI(panel));
    RunFrames(1);
    EXPECT_TRUE(EasyInput::IsIgnoredUI(panel));
    EXPECT_TRUE(EasyInput::IsIgnoredUI(icon));
    EXPECT_TRUE(EasyInput::IsIgnoredUI(hiddenIcon));

    eng::Destroy(panel->GetComponent<UIIgnoreRaycase>());
    RunFrames(1);
    EXPECT_FALSE(EasyInput::IsIgnoredUI(panel));
    EXPECT_FALSE(EasyInput::IsIgnoredUI(icon));
    EXPECT_FALSE(EasyInput::IsIgnoredUI(hiddenIcon));

    // One that dies before its first frame removes what others registered.
    EasyInput::AddIgnoreUI(icon);
    icon->AddComponent<UIIgnoreRaycase>();
    eng::Destroy(icon->GetComponent<UIIgnoreRaycase>());
    RunFrames(1);
    EXPECT_TRUE(EasyInput::IsIgnoredUI(icon));
    // The entry was made by hand and is still there after the component has gone, so it is taken
    // out by hand as well.
    EasyInput::RemoveIgnoreUI(icon);
}

TEST_F(PointerWidgetsTest, GrayTintsActiveImagesAndRestoresThem) {
    eng::GameObject* item = Box("Item", eng::Rect(0, 0, 500, 500));
    auto* icon = Box("Icon", item->transform(), eng::Rect(0, 0, 50, 50))->GetComponent<eng::Image>();
    auto* hidden = Box("Hidden", item->transform(), eng::Rect(0, 0, 50, 50))->GetComponent<eng::Image>();
    hidden->gameObject()->SetActive(false);
    auto* gray = item->AddComponent<UIGray>();
    // Checked first because an untouched image has a null material: with a null gray material the
    // comparisons below could not tell a tinted image from a plain one.
    ASSERT_NE(UIGray::GrayMaterial(), nullptr);
    EXPECT_EQ(UIGray::GrayMaterial(), UIGray::GrayMaterial());

    gray->SetIsGray(true);
    EXPECT_EQ(icon->material(), UIGray::GrayMaterial());
    EXPECT_EQ(item->GetComponent<eng::Image>()->material(), UIGray::GrayMaterial());
    EXPECT_EQ(hidden->material(), nullptr);

    auto* later = Box("Later", item->transform(), eng::Rect(0, 0, 50, 50))->GetComponent<eng::Image>();
    // Clearing the material by hand leaves a mark: if the repeated SetIsGray(true) went over the
    // images again, the icon would turn gray once more.
    icon->set_material(nullptr);
    gray->SetIsGray(true);  // same value: nothing
    EXPECT_EQ(icon->material(), nullptr);

    // This image joined after the graying and got the material by hand. Its reset shows that
    // restoring goes over the images present at that moment, not over a list remembered from the
    // tinting.
    later->set_material(UIGray::GrayMaterial());
    gray->SetIsGray(false);
    EXPECT_EQ(later->material(), nullptr);
    EXPECT_EQ(item->GetComponent<eng::Image>()->material(), nullptr);
}

}  // namespace
