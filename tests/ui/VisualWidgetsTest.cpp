/*
 * Drives four visual widgets in a headless player: a dimming button, a paged scroll view, a
 * progress bar and a full-screen wipe. The tests call pointer and drag handlers directly, then
 * advance time with RunFrames in steps of 0.02 s to look at an animation before, during and after
 * its run. The fixture builds a canvas and centred rectangles, and PageViewTest adds a scroller
 * with pages and toggles on top of it. The states asserted midway matter as much as the final
 * ones, since they tell an animated change from an immediate one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "ui/CommonButton.h"
#include "ui/FadeUI.h"
#include "ui/GameProcess.h"
#include "ui/PageView.h"

using namespace RKGame;

namespace {

class VisualWidgetsTest : public test::WithGameServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        eng::Screen::SetSize(1080, 1920);
        auto* go = eng::GameObject::Create("Canvas", nullptr, *eng::TypeOf<eng::RectTransform>());
        go->AddComponent<eng::Canvas>();
        canvas = go->transform();
    }

    // Both anchors meet at the parent's centre, so sizeDelta is the actual size and does not
    // depend on the parent.
    eng::RectTransform* Rect(const char* name, eng::Transform* parent, eng::Vector2 size) {
        auto* go = eng::GameObject::Create(name, parent, *eng::TypeOf<eng::RectTransform>());
        auto* rt = static_cast<eng::RectTransform*>(go->transform());
        rt->set_anchorMin({0.5f, 0.5f});
        rt->set_anchorMax({0.5f, 0.5f});
        rt->set_sizeDelta(size);
        return rt;
    }

    static eng::PointerEventData Pointer(eng::InputButton button = eng::InputButton::Left) {
        eng::PointerEventData e;
        e.button = button;
        return e;
    }

    eng::Transform* canvas = nullptr;
};

TEST_F(VisualWidgetsTest, CommonButtonDimsOnHoverAndPressAndFadesBackOnLeaving) {
    eng::RectTransform* rt = Rect("Button", canvas, {200, 100});
    auto* button = rt->gameObject()->AddComponent<CommonButton>();
    ASSERT_NE(button->CanvasGroup(), nullptr);  // added when the object has none
    int hovers = 0, clicks = 0;
    button->m_OnHover.AddListener([&] { ++hovers; });
    button->m_OnClick.AddListener([&] { ++clicks; });
    eng::CanvasGroup* group = button->CanvasGroup();

    auto right = Pointer(eng::InputButton::Right);
    button->OnPointerEnter(right);
    button->OnPointerDown(right);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);  // only the primary button acts
    EXPECT_EQ(hovers + clicks, 0);

    // Hovering fades alpha from 1.0 to 0.7, pressing sets 0.6 at once, and releasing returns to
    // 0.7 because the pointer is still over the button.
    auto left = Pointer();
    button->OnPointerEnter(left);
    RunFrames(9, 0.02f);  // 0.18 s of the 0.3 s fade
    EXPECT_GT(group->alpha(), 0.7f);
    EXPECT_LT(group->alpha(), 1.0f);
    button->OnPointerDown(left);
    EXPECT_FLOAT_EQ(group->alpha(), 0.6f);
    button->OnPointerUp(left);
    // The 0.4 s wait is longer than the whole hover fade. Had the press not stopped it, its
    // leftover steps would overwrite the value set on release.
    RunFrames(20, 0.02f);  // the stopped hover fade does not come back
    EXPECT_FLOAT_EQ(group->alpha(), 0.7f);
    EXPECT_EQ(hovers, 1);
    EXPECT_EQ(clicks, 1);

    button->OnPointerExit(left);
    // The fade back also lasts 0.3 s: it is unfinished after 0.2 s and complete after 0.32 s.
    RunFrames(10, 0.02f);
    EXPECT_LT(group->alpha(), 1.0f);
    RunFrames(6, 0.02f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);

    button->OnPointerDown(left);
    // Disabling the button in the middle of a press must restore full alpha, or it would come back
    // dimmed.
    rt->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}

class PageViewTest : public VisualWidgetsTest {
protected:
    /// A 1000-wide view over `pages` pages, with a toggle per page under one group.
    void Build(int pages, float sensitivity) {
        eng::RectTransform* view = Rect("PageView", canvas, {1000, 500});
        scroller = view->gameObject()->AddComponent<eng::ScrollRect>();
        scroller->vertical = false;
        scroller->inertia = false;
        scroller->movementType = eng::MovementType::Clamped;
        eng::RectTransform* content = Rect("Content", view, {1000, 500});
        // Anchored and pivoted at its left edge, the content grows to the right when the view
        // widens it to fit the pages, and page 0 stays at the start.
        content->set_anchorMin({0, 0.5f});
        content->set_anchorMax({0, 0.5f});
        content->set_pivot({0, 0.5f});
        for (int i = 0; i < pages; ++i) Rect(("Page" + std::to_string(i)).c_str(), content, {1000, 500});
        // An inactive extra child, which must count neither towards the width nor as a page.
        Rect("Hidden", content, {1000, 500})->gameObject()->SetActive(false);
        scroller->set_content(content);
        scroller->set_viewport(view);

        eng::RectTransform* toggles = Rect("Toggles", canvas, {300, 50});
        auto* group = toggles->gameObject()->AddComponent<eng::ToggleGroup>();
        for (int i = 0; i < pages; ++i) {
            auto* t = Rect("Dot", toggles, {20, 20})->gameObject()->AddComponent<eng::Toggle>();
            // Sets the first dot silently and before it joins the group, so that no change is
            // reported while the view is being built.
            t->SetIsOnWithoutNotify(i == 0);
            t->set_group(group);
            this->toggles.push_back(t);
        }
        view_ = view->gameObject()->AddComponent<PageView>();
        view_->content = content;
        view_->toggleList = toggles;
        view_->sensitivity = sensitivity;
        view_->OnPageChanged = [this](int page) { changes.push_back(page); };
        // The view's references are assigned after AddComponent, so the page layout can only be
        // worked out once this frame runs.
        RunFrames(1);
    }

    /// A drag from `from` to `to` (normalised positions).
    void DragBetween(float from, float to) {
        // The scroll position is set by hand between the two handlers. The view sees only where
        // the drag began and ended, and that difference stands in for the fling.
        auto e = Pointer();
        scroller->set_horizontalNormalizedPosition(from);
        view_->OnBeginDrag(e);
        scroller->set_horizontalNormalizedPosition(to);
        view_->OnEndDrag(e);
    }

    int OnToggle() const {
        for (size_t i = 0; i < toggles.size(); ++i)
            if (toggles[i]->isOn()) return int(i);
        // No toggle is on, which differs from any page index.
        return -1;
    }

    eng::ScrollRect* scroller = nullptr;
    PageView* view_ = nullptr;
    std::vector<eng::Toggle*> toggles;
    std::vector<int> changes;
};

TEST_F(PageViewTest, ContentFitsTheActivePagesAndEachPageHasItsPosition) {
    Build(3, 0);
    // Three active pages of 1000 give 3000; the hidden child would have made it 4000. Page i sits
    // at i / (3 - 1), hence 0, 0.5 and 1.
    EXPECT_FLOAT_EQ(view_->content->sizeDelta().x, 3000.0f);
    EXPECT_EQ(view_->PagePositions(), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    // No page is current until one is chosen, even though the first dot is lit. That is why a
    // first landing on page 0 still counts as a change in the drag test.
    EXPECT_EQ(view_->CurrentPageIndex(), -1);
}

TEST_F(PageViewTest, DragEndSnapsToTheNearestPageOfTheLanding) {
    struct Case {
        float from, to, sensitivity;
        int page;
    };
    // The cases fit a landing of to + (to - from) x sensitivity, clamped to 0..1 and matched to
    // the nearest page. From 0 to 0.2 with 1 lands at 0.4, nearest to 0.5, so page 1; from 1.0 to
    // 0.9 with 20 lands at -1.1, clamped to 0, so page 0.
    const Case cases[] = {
        {0.0f, 0.2f, 0, 0},   // short of half-way back to the start
        {0.0f, 0.3f, 0, 1},   // past half-way
        {0.0f, 0.25f, 0, 0},  // exactly between two pages: the left one
        {0.0f, 0.2f, 1, 1},   // a fling carries it on
        {0.5f, 0.4f, 2, 0},   // a fling to the left
        {1.0f, 0.9f, 20, 0},  // a landing before the start is clamped to it
        {0.5f, 0.9f, 5, 2},   // and one past the end to the end
    };
    for (const Case& c : cases) {
        SetUp();  // a fresh player
        // These lists belong to the fixture and survive the new player. Without clearing, Build
        // would append to toggles that point at the previous pass's objects, and the old changes
        // would spoil the comparison.
        changes.clear();
        toggles.clear();
        Build(3, c.sensitivity);
        DragBetween(c.from, c.to);
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " x" << c.sensitivity);
        // The page, the callback and the dot change as soon as the drag ends, while the content is
        // still sliding to its target.
        EXPECT_EQ(view_->CurrentPageIndex(), c.page);
        EXPECT_EQ(changes, std::vector<int>{c.page});
        EXPECT_EQ(OnToggle(), c.page);
        EXPECT_FLOAT_EQ(view_->TargetHorizontal(), view_->PagePositions()[size_t(c.page)]);
        EXPECT_TRUE(view_->IsMoving());
        RunFrames(20, 0.02f);  // the factor startTime x 4 reaches 1 after 0.25 s
        EXPECT_FALSE(view_->IsMoving());
        EXPECT_NEAR(scroller->horizontalNormalizedPosition(), view_->TargetHorizontal(), 1e-4);
    }
}

TEST_F(PageViewTest, PageToJumpsAndReportsOnlyChanges) {
    Build(3, 0);
    view_->pageTo(2);
    // No frame has run since the call, so the jump is immediate and not a slide.
    EXPECT_NEAR(scroller->horizontalNormalizedPosition(), 1.0f, 1e-5);
    EXPECT_EQ(OnToggle(), 2);
    // The current page, an index past the last one and a negative index are ignored without a
    // report; valid indexes here are 0 to 2.
    view_->pageTo(2);
    view_->pageTo(3);
    view_->pageTo(-1);
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(view_->CurrentPageIndex(), 2);

    // A drag that lands back on the current page changes nothing but still settles there.
    DragBetween(1.0f, 0.9f);
    EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(PageViewTest, OnePageNeverDividesByZero) {
    // With one page the spacing 1 / (pages - 1) would divide by zero, so the only position has to
    // be a plain 0. A NaN would show up in the page choice or the final scroll position.
    Build(1, 3);
    EXPECT_EQ(view_->PagePositions(), std::vector<float>{0.0f});
    DragBetween(0.0f, 0.0f);
    EXPECT_EQ(view_->CurrentPageIndex(), 0);
    RunFrames(20, 0.02f);
    EXPECT_FLOAT_EQ(scroller->horizontalNormalizedPosition(), 0.0f);
}

TEST_F(VisualWidgetsTest, ProgressBarSetsAtOnceOrRunsThere) {
    auto* go = Rect("Bar", canvas, {400, 40})->gameObject();
    auto* bar = go->AddComponent<GameProcess>();
    auto* fill = Rect("Fill", go->transform(), {400, 40})->gameObject()->AddComponent<eng::Image>();
    fill->set_type(eng::ImageType::Filled);
    auto* label = Rect("Label", go->transform(), {200, 40})->gameObject()->AddComponent<eng::Text>();
    bar->playerCursor = fill;
    bar->progressText = label;

    bar->SetUpPlayerProcess(0.5f, false);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
    EXPECT_EQ(label->text(), "50%");

    // The logical progress changes at once while the drawn fill catches up: still between the two
    // values after 0.1 s and full by 0.3 s.
    bar->SetUpPlayerProcess(1.0f, true);
    EXPECT_FLOAT_EQ(bar->CurrentProgress(), 1.0f);  // at once
    RunFrames(5, 0.02f);
    EXPECT_GT(fill->fillAmount(), 0.5f);
    EXPECT_LT(fill->fillAmount(), 1.0f);
    RunFrames(10, 0.02f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
    EXPECT_EQ(label->text(), "100%");

    bar->progressText = eng::Ref<eng::Text>();  // the label is optional
    // With the label reference empty, the setter has to skip the text and still update the fill.
    bar->SetUpPlayerProcess(0.25f, false);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
}

TEST_F(VisualWidgetsTest, FadeWipeClosesRunsItsCallbacksInOrderAndHides) {
    auto* go = Rect("Fade", canvas, {1080, 1920})->gameObject();
    auto* img = go->AddComponent<eng::Image>();
    img->set_material(std::make_shared<eng::Material>());
    // The object is inactive while FadeUI is attached, which delays its waking until fadeImg is
    // set. Waking earlier would find no image to take the material from.
    go->SetActive(false);
    auto* fade = go->AddComponent<FadeUI>();
    fade->fadeImg = img;
    go->SetActive(true);  // wakes, takes the material, hides itself
    EXPECT_FALSE(go->activeSelf());

    std::vector<std::string> calls;
    // The close callback notes the slider at the moment it is called, which proves that the wipe
    // has fully closed, at 0, before the caller swaps what lies behind it.
    fade->StartFade([&] { calls.push_back("close:" + std::to_string(int(fade->Slider()))); },
                    [&] { calls.push_back("finish"); });
    EXPECT_TRUE(go->activeSelf());
    EXPECT_FLOAT_EQ(img->material()->GetFloat(FadeUI::SliderProperty), 500.0f);
    RunFrames(30, 0.02f);  // 0.6 s: closed, holding
    EXPECT_EQ(calls, std::vector<std::string>{"close:0"});
    EXPECT_FLOAT_EQ(img->material()->GetFloat(FadeUI::SliderProperty), 0.0f);
    // 50 frames make 1.0 s. The slider is rising again and the finish callback has not run yet.
    RunFrames(20, 0.02f);  // 1.0 s: opening again
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_GT(img->material()->GetFloat(FadeUI::SliderProperty), 0.0f);
    RunFrames(10, 0.02f);  // past 1.15 s
    EXPECT_EQ(calls, (std::vector<std::string>{"close:0", "finish"}));
    EXPECT_FALSE(go->activeSelf());
    // The slider is back at its open value of 500, ready for another StartFade.
    EXPECT_FLOAT_EQ(img->material()->GetFloat(FadeUI::SliderProperty), 500.0f);
}

}  // namespace
