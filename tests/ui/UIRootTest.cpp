/*
 * Checks the numbers UIRoot derives from the screen, the canvas scaler and the safe area. Canvas
 * coordinates have their origin in the centre, screen coordinates in the lower left corner, and
 * the canvas scale converts between them. The root fills in its values over the first frames, so
 * the tests set up the screen, build a root, run frames and then read. Other cases cover a safe
 * area that comes late or not at all, and reading before anything is known.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "ui/UIRoot.h"

using RKGame::UIRoot;

namespace {

class UIRootTest : public test::WithGameServices<test::Headless> {
protected:
    /// A root canvas scaled to the width of `reference` on a screen of `screen` pixels.
    UIRoot* MakeRoot(eng::Vector2 screen, eng::Vector2 reference = {1080, 1920}) {
        eng::Screen::SetSize(int(screen.x), int(screen.y));
        auto* go = eng::GameObject::Create("UIRoot", nullptr, *eng::TypeOf<eng::RectTransform>());
        go->AddComponent<eng::Canvas>();
        auto* scaler = go->AddComponent<eng::CanvasScaler>();
        scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = reference;
        // Zero makes the width alone decide the scale: a screen 540 wide with a reference of 1080
        // gives 0.5, and the canvas is 1080 units wide on any screen.
        scaler->matchWidthOrHeight = 0;
        // Added last because it looks at the scaler while being added: the warning about the
        // reference height is logged before any frame runs.
        return go->AddComponent<UIRoot>();
    }
};

TEST_F(UIRootTest, ConvertsTheSafeAreaIntoCanvasUnits) {
    UIRoot* root = MakeRoot({1080, 2400});
    eng::Screen::SetSafeArea(eng::Rect(0, 0, 1080, 2300));
    EXPECT_EQ(UIRoot::Instance(), root);
    EXPECT_FALSE(root->IsInitialized());
    RunFrames(2);

    ASSERT_TRUE(root->IsInitialized());
    EXPECT_EQ(root->CanvasSize(), eng::Vector2(1080, 2400));
    EXPECT_EQ(root->UIRect(), eng::Rect(-540, -1200, 1080, 2400));
    // At scale 1 the safe area runs from 0 to 2300 pixels. Taking off half the canvas height,
    // 1200, gives -1200 to 1100, which leaves 100 units above it.
    EXPECT_FLOAT_EQ(root->CanvasSafeArea().yMin(), -1200);
    EXPECT_FLOAT_EQ(root->CanvasSafeArea().yMax(), 1100);
    EXPECT_FLOAT_EQ(root->CanvasSafeAreaTopDist(), 100);
    EXPECT_FLOAT_EQ(root->CanvasRatio(), 2400.0f / 1080.0f);
    EXPECT_FLOAT_EQ(root->StandardCanvasRatio(), 1920.0f / 1080.0f);
    EXPECT_FLOAT_EQ(root->UIHeightLerpRate(), 1.0f);
    EXPECT_FLOAT_EQ(root->UISpecialScale(), 1.0f);

    // A full-screen safe area is the whole canvas.
    eng::Screen::SetSafeArea(eng::Rect(0, 0, 1080, 2400));
    // The root has already taken over the earlier safe area, so the new one is applied by asking
    // for it.
    root->ReInitSafeArea();
    EXPECT_EQ(root->CanvasSafeArea(), root->UIRect());
    EXPECT_FLOAT_EQ(root->CanvasSafeAreaTopDist(), 0);
}

TEST_F(UIRootTest, ScreenAndCanvasConversionsRoundTrip) {
    UIRoot* root = MakeRoot({540, 1200});  // canvas 1080 x 2400 at scale 0.5
    RunFrames(2);
    ASSERT_EQ(root->CanvasSize(), eng::Vector2(1080, 2400));
    // The canvas centre is the screen centre, (540 / 2, 1200 / 2). The upper left corner (-540,
    // 1200) becomes ((-540 + 540) * 0.5, (1200 + 1200) * 0.5) = (0, 1200).
    EXPECT_EQ(root->UIPosToScreenPos({0, 0}), eng::Vector2(270, 600));
    EXPECT_EQ(root->UIPosToScreenPos({-540, 1200}), eng::Vector2(0, 1200));
    EXPECT_EQ(root->ScreenPosToUIPos({540, 0}), eng::Vector2(540, -1200));
    EXPECT_FLOAT_EQ(root->UISizeToScreenSize(100), 50);
    for (eng::Vector2 p : {eng::Vector2(12.5f, -300), eng::Vector2(-540, 1199), eng::Vector2(333, 0)}) {
        eng::Vector2 back = root->ScreenPosToUIPos(root->UIPosToScreenPos(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
}

TEST_F(UIRootTest, RatiosAndHeightRateOnOtherShapes) {
    struct Case {
        eng::Vector2 screen;
        float ratio;
        float lerp;
    };
    // The ratio is the longer side over the shorter one, so turning the screen does not change it.
    // The height rate is 0 at a canvas height of 1920 and 1 at 2400, and is not clamped: 1500
    // gives -0.875 and 2640 gives 1.5. On the landscape screen the width scale is 1920 / 1080, so
    // the canvas height is 1080 / 1.778 = 607.5.
    const Case cases[] = {
        {{1920, 1080}, 1920.0f / 1080.0f, (607.5f - 1920) / 480},  // landscape 1080 x 607.5: still >= 1
        {{1080, 1920}, 1920.0f / 1080.0f, 0.0f},
        {{1080, 1500}, 1500.0f / 1080.0f, (1500.0f - 1920) / 480},  // shorter: negative
        {{1080, 2640}, 2640.0f / 1080.0f, (2640.0f - 1920) / 480},  // taller than 2400: above 1
    };
    for (const Case& c : cases) {
        // A fresh player for each shape, so the root of the previous one is not around.
        StartPlayer();
        UIRoot* root = MakeRoot(c.screen);
        RunFrames(2);
        EXPECT_FLOAT_EQ(root->CanvasRatio(), c.ratio) << c.screen.x << "x" << c.screen.y;
        EXPECT_FLOAT_EQ(root->UIHeightLerpRate(), c.lerp) << c.screen.x << "x" << c.screen.y;
    }
}

TEST_F(UIRootTest, LateSafeAreaIsPickedUpAndMissingOneIsReported) {
    UIRoot* root = MakeRoot({1080, 2400});
    eng::Screen::SetSafeArea(eng::Rect(0, 100, 1080, 2200));
    // The safe area is missing for the first two frames, so the root has to keep asking. Five
    // frames leave room for that, and a late answer must not be logged as a failure.
    eng::Screen::SetSafeAreaUnavailableFrames(2);
    RunFrames(5);
    EXPECT_FLOAT_EQ(root->CanvasSafeArea().yMin(), -1100);
    EXPECT_FLOAT_EQ(root->CanvasSafeAreaTopDist(), 100);
    EXPECT_FALSE(logs->Contains("UIRoot InitSafeArea Failed!"));

    StartPlayer();
    root = MakeRoot({1080, 2400});
    // Far longer than the 15 frames run here, so the root gives up within them. It then logs the
    // failure and treats the whole canvas as the safe area.
    eng::Screen::SetSafeAreaUnavailableFrames(1000);
    RunFrames(15);
    EXPECT_TRUE(logs->Contains("UIRoot InitSafeArea Failed!"));
    EXPECT_EQ(root->CanvasSafeArea(), root->UIRect());
}

TEST_F(UIRootTest, UnsetSizesNeverDivideByZero) {
    // Before the canvas is read, and with a reference height at or above the lerp's end.
    UIRoot* root = MakeRoot({1080, 2400}, {1080, 2400});
    EXPECT_TRUE(logs->Contains("reference height"));
    // No frame has run yet, so the canvas size is still unset. The conversions need not be
    // meaningful at this point, but they must be finite.
    eng::Vector2 s = root->UIPosToScreenPos({10, 10});
    eng::Vector2 u = root->ScreenPosToUIPos({10, 10});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    EXPECT_TRUE(std::isfinite(u.x) && std::isfinite(u.y));
    EXPECT_TRUE(std::isfinite(root->UISizeToScreenSize(5)));
    RunFrames(2);
    EXPECT_TRUE(std::isfinite(root->UIHeightLerpRate()));
    EXPECT_FLOAT_EQ(root->UIHeightLerpRate(), 1.0f);  // measured against the fallback 1920
}

}  // namespace

TEST_F(UIRootTest, PageScaleKeepsFullScreenPagesOnAnyScreen) {
    // The scene's scaler expands the canvas to cover the screen; the width's scale alone would
    // blow a page up fourfold on a landscape screen.
    struct Case {
        eng::Vector2 screen;
        float special, page;
    };
    // Expand takes the smaller of the two scales. For 1200 x 540 that is 540 / 1920 = 0.28125, so
    // the canvas is about 4267 x 1920: the special scale is 4267 / 1080 = 3.95, while the page
    // scale stays 1 because the height has no room to spare. For 1536 x 2048 the canvas is 1440 x
    // 1920, which gives 1.33 and again 1.
    for (Case c : {Case{{540, 1200}, 1, 1}, Case{{1080, 1920}, 1, 1}, Case{{1200, 540}, 1920.0f / 540 * 1200 / 1080, 1},
                   Case{{1536, 2048}, 1440.0f / 1080, 1}}) {
        UIRoot* root = MakeRoot(c.screen);
        // Set before the first frame, since the canvas size is read during the frames that follow.
        root->CanvasScaler()->screenMatchMode = eng::ScreenMatchMode::Expand;
        RunFrames(2);
        EXPECT_NEAR(root->UISpecialScale(), c.special, 1e-3f) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(root->UIPageScale(), c.page, 1e-3f) << c.screen.x << "x" << c.screen.y;
        // The loop stays in one player, so the root is destroyed, and a frame run to complete
        // that, before the next one is made.
        eng::Destroy(root->gameObject());
        RunFrames(1);
    }
}
