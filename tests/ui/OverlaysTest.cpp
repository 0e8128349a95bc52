/*
 * Runs two overlays on a headless 1080 x 1920 screen and checks what they leave behind: the labels
 * drawn through the immediate GUI, and the anchored position of a HUD element. The frame counter
 * works from elapsed frames alone, while the HUD is placed by calling SetTarget and then
 * RefreshPos.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/RectTransform.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "ui/BaseHud.h"
#include "ui/ShowFPS.h"

using namespace RKGame;

namespace {

class OverlaysTest : public test::WithGameServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        eng::Screen::SetSize(1080, 1920);
    }
};

TEST_F(OverlaysTest, FpsIsMeasuredEveryHalfSecondAndDrawnTopRightEachFrame) {
    auto* fps = eng::GameObject::Create("Fps")->AddComponent<ShowFPS>();
    fps->isShowUDPDelay = true;
    fps->udpDelayText = "udp 12ms";
    RunFrames(20, 0.02f);  // 0.4 s: not measured yet
    EXPECT_EQ(fps->FpsText(), "FPS:0");
    // Brings the total to 30 * 0.02 = 0.6 s, past the first half-second measurement.
    RunFrames(10, 0.02f);
    EXPECT_NEAR(fps->Fps(), 50.0f, 2.5f);  // 50 frames a second, give or take the frame it started on
    const auto labels = eng::GUI::FrameLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text.rfind("FPS:", 0), 0u);
    // The box starts 160 from the right edge and is 150 wide, which leaves a margin of 10. The
    // delay label is 1000 wide and ends exactly at the edge.
    EXPECT_EQ(labels[0].position, eng::Rect(1080 - 160, 30, 150, 100));
    EXPECT_EQ(labels[0].style.fontSize, 24);
    EXPECT_EQ(labels[0].style.alignment, eng::TextAnchor::UpperRight);
    EXPECT_EQ(labels[1].text, "udp 12ms");
    EXPECT_EQ(labels[1].position, eng::Rect(1080 - 1000, 50, 1000, 100));

    eng::Destroy(fps->gameObject());
    RunFrames(2);
    EXPECT_TRUE(eng::GUI::FrameLabels().empty());  // nothing left over from earlier frames
}

TEST_F(OverlaysTest, FollowingHudSitsOverItsTargetsScreenPoint) {
    auto* canvasObject = eng::GameObject::Create("Canvas", nullptr, *eng::TypeOf<eng::RectTransform>());
    canvasObject->AddComponent<eng::Canvas>();
    RunFrames(1);
    auto* parent = static_cast<eng::RectTransform*>(canvasObject->transform());
    auto* hudObject = eng::GameObject::Create("Hud", nullptr, *eng::TypeOf<eng::RectTransform>());
    auto* hud = hudObject->AddComponent<BaseHud>();
    auto* target = eng::GameObject::Create("Target")->transform();
    target->set_position({300, 500, 0});

    hud->RefreshPos();  // no target yet: stays put
    EXPECT_EQ(static_cast<eng::RectTransform*>(hudObject->transform())->anchoredPosition(), eng::Vector2(0, 0));
    // A scale other than one is set first, so the check below shows that SetTarget resets it when
    // it moves the HUD under the new parent.
    hudObject->transform()->set_localScale({2, 2, 2});
    hud->SetTarget(target, parent, {40, 60, 0});
    EXPECT_EQ(hudObject->transform()->parent(), parent);
    EXPECT_EQ(hudObject->transform()->localScale(), eng::Vector3(1, 1, 1));
    hud->RefreshPos();
    // Without cameras a world point is its own screen point; the canvas centre is the local origin.
    const eng::Vector2 p = static_cast<eng::RectTransform*>(hudObject->transform())->anchoredPosition();
    // The offset is added to the target before conversion: 300 + 40 = 340, less half the width, is
    // -200, and 500 + 60 = 560, less half the height, is -400.
    EXPECT_NEAR(p.x, 340 - 540, 0.5f);
    EXPECT_NEAR(p.y, 560 - 960, 0.5f);
}

}  // namespace
