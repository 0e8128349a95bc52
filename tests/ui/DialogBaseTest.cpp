// The dialog base: the panel's growth and shrink, the mask's fade, and the scroll areas frozen during
// the first growth only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DialogFixture.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "shell/Constant.h"

using namespace RKGame;

namespace {

constexpr int kDialog = 10001;

// The tests step time by hand and read the panel's scale, the mask's alpha and the scroll flags
// between steps.
class DialogBaseTest : public test::DialogFixture {
protected:
    /// A dialog with a mask authored at `maskAlpha`, a panel and two scroll areas: one vertical-only,
    /// one horizontal-only.
    void AddDialog(bool withPanel = true) {
        // The mask and panel objects exist in both variants; without a panel, the dialog component
        // merely has no references to them.
        const std::string children = std::string(R"([
          {"name": "Mask", "rectTransform": true, "components": [{"type": "Image", "color": [0, 0, 0, 0.6]}]},
          {"name": "Panel", "rectTransform": true, "children": [
            {"name": "Down", "rectTransform": true, "components": [{"type": "ScrollRect", "vertical": true, "horizontal": false}]},
            {"name": "Across", "rectTransform": true, "components": [{"type": "ScrollRect", "vertical": false, "horizontal": true}]}
          ]}])");
        const std::string dialog =
            withPanel ? R"({"type": "BaseDialog", "maskBg": "@Mask", "panel": "@Panel"})" : R"({"type": "BaseDialog"})";
        const std::string prefab = std::string(R"({"name": "Dialog", "rectTransform": true, "components": [)")
                                       .append(dialog)
                                       .append(R"(], "children": )")
                                       .append(children)
                                       .append("}");
        AddForm(kDialog, "Dialog", test::FormRow{}, prefab);
        CommitContent();
    }
    // One frame runs after the request, so the growth is already under way when the dialog is
    // returned. The result is null if the form is not open or is not a BaseDialog, which the tests
    // assert before using it.
    BaseDialog* Open() {
        UIComponentExtend::OpenUIForm(ui(), kDialog);
        RunFrames(1, kFrame);
        return dynamic_cast<BaseDialog*>(UIComponentExtend::GetUIForm(ui(), kDialog));
    }
    // The two areas are authored with opposite flags, so a restore that set both directions or
    // mixed them up would show.
    static eng::ScrollRect* Scroll(BaseDialog* d, const char* name) {
        return d->transform()->Find(std::string("Panel/") + name)->gameObject()->GetComponent<eng::ScrollRect>();
    }
    static eng::Image* Mask(BaseDialog* d) {
        return d->transform()->Find("Mask")->gameObject()->GetComponent<eng::Image>();
    }
};

TEST_F(DialogBaseTest, GrowsWithOvershootWhileTheMaskFadesToItsAuthoredAlphaAndScrollingWaits) {
    AddDialog();
    BaseDialog* d = Open();
    ASSERT_NE(d, nullptr);
    eng::Transform* panel = d->ScaleTarget();
    EXPECT_EQ(panel->gameObject()->name(), "Panel");
    EXPECT_FLOAT_EQ(d->MaskBgAlpha(), 0.6f);

    float peak = 0;
    // Open() has already run one frame, so `t` starts there. Each pass checks the current state
    // before stepping, which covers every frame up to about 0.45 s rather than one sample.
    for (float t = kFrame; t < 0.45f; t += kFrame) {
        EXPECT_FALSE(Scroll(d, "Down")->vertical);
        EXPECT_FALSE(Scroll(d, "Across")->horizontal);
        EXPECT_LT(Mask(d)->color().a, 0.6f);
        // The overshoot falls somewhere between frames checked here, so the largest scale is kept
        // and compared after the loop.
        peak = std::max(peak, panel->localScale().x);
        RunFrames(1, kFrame);
    }
    EXPECT_GT(peak, 1.02f);                                      // out-back overshoots before it settles
    EXPECT_GT(std::fabs(panel->localScale().x - 1.0f), 0.005f);  // not settled before 0.5 s
    // From about 0.45 s this goes to about 0.55 s, past the end of the growth at 0.5 s.
    Advance(0.1f);
    EXPECT_FLOAT_EQ(panel->localScale().x, 1.0f);
    EXPECT_NEAR(Mask(d)->color().a, 0.6f, 1e-4f);
    // Each scroll area gets back exactly its own flags.
    EXPECT_TRUE(Scroll(d, "Down")->vertical);
    EXPECT_FALSE(Scroll(d, "Down")->horizontal);
    EXPECT_FALSE(Scroll(d, "Across")->vertical);
    EXPECT_TRUE(Scroll(d, "Across")->horizontal);
}

TEST_F(DialogBaseTest, CloseShrinksForThreeTenthsOfASecondBeforeTheFormClosesOnce) {
    AddDialog();
    BaseDialog* d = Open();
    ASSERT_NE(d, nullptr);
    Advance(0.6f);
    // Created after the opening has settled, so it counts only what the closing sends.
    test::BusRecorder bus({Constant::Event::UGUIFormClose});

    d->Close();
    Advance(0.1f);
    // Were this to restart the shrink, it would end at 0.1 + 0.3 = 0.4 s, and the form would still
    // be open at the last check, made at 0.35 s.
    d->Close();  // a second tap during the shrink changes nothing
    Advance(0.15f);
    // 0.25 s after the first Close() the form must still be open, with the close event unsent and
    // the shrink and fade well advanced: the alpha is below half of 0.6, that is 0.3.
    EXPECT_TRUE(IsOpen(kDialog));
    EXPECT_EQ(bus.Count(Constant::Event::UGUIFormClose), 0);
    EXPECT_LT(d->ScaleTarget()->localScale().x, 0.9f);
    EXPECT_LT(Mask(d)->color().a, 0.6f * 0.5f);

    Advance(0.1f);
    EXPECT_FALSE(IsOpen(kDialog));
    EXPECT_EQ(bus.Count(Constant::Event::UGUIFormClose), 1);
}

TEST_F(DialogBaseTest, OnlyTheFirstOpeningFreezesScrolling) {
    AddDialog();
    BaseDialog* d = Open();
    ASSERT_NE(d, nullptr);
    Advance(0.6f);
    d->Close();
    // Longer than the 0.3 s shrink, so the dialog is fully closed before it is opened again.
    Advance(0.5f);
    ASSERT_FALSE(IsOpen(kDialog));

    BaseDialog* again = Open();
    ASSERT_EQ(again, d);  // the pooled instance
    // The small scale shows that the growth does play again, so the free scroll areas below are
    // not just the sign of an opening without animation.
    EXPECT_LT(d->ScaleTarget()->localScale().x, 0.5f);
    EXPECT_TRUE(Scroll(d, "Down")->vertical);
    EXPECT_TRUE(Scroll(d, "Across")->horizontal);
}

TEST_F(DialogBaseTest, ClosedByIdWhileGrowingLeavesNoFrozenScrollingNorRunningTween) {
    AddDialog();
    BaseDialog* d = Open();
    ASSERT_NE(d, nullptr);
    // Stops a fifth of the way into the growth, while the scroll areas are still frozen.
    Advance(0.1f);
    // Closing by id does not go through the dialog's Close(): the form is gone one frame later,
    // with no 0.3 s shrink. The flags must be restored on this path too, because the instance can
    // be reused.
    UIComponentExtend::CloseUIForm(ui(), kDialog);
    RunFrames(1, kFrame);
    EXPECT_FALSE(IsOpen(kDialog));
    EXPECT_TRUE(Scroll(d, "Down")->vertical);
    EXPECT_TRUE(Scroll(d, "Across")->horizontal);
    // A tween left running would go on changing a dialog that is already closed.
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(DialogBaseTest, WithoutAPanelTheRootIsScaled) {
    AddDialog(false);
    BaseDialog* d = Open();
    ASSERT_NE(d, nullptr);
    // With no panel reference the scale target falls back to the dialog's own transform, and the
    // growth is the same: below half size at first and exactly 1 after 0.6 s.
    EXPECT_EQ(d->ScaleTarget(), d->transform());
    EXPECT_LT(d->transform()->localScale().x, 0.5f);
    Advance(0.6f);
    EXPECT_FLOAT_EQ(d->transform()->localScale().x, 1.0f);
    // The prefab still has a Mask image at 0.6, but the dialog does not refer to it, so the
    // default alpha applies.
    EXPECT_FLOAT_EQ(d->MaskBgAlpha(), BaseDialog::DefaultMaskAlpha);
}

}  // namespace
