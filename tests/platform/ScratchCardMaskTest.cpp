// The erasable scratch mask: a finger dragged over it erases a stroke of the brush's width, the share
// is counted from the bitmap and reported, nothing is erased while it is not rubbable, and Reset
// covers it again.
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScratchCardMask.h"
#include "engine/ui/Texture2D.h"
#include "support/Headless.h"
#include "support/PixelRects.h"

using namespace eng;

namespace {

class ScratchCardMaskTest : public test::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        Screen::SetSize(1080, 2400);
        auto* go = GameObject::Create("Canvas", nullptr, *TypeOf<RectTransform>());
        go->AddComponent<Canvas>();
        go->AddComponent<GraphicRaycaster>();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        // 400 x 200 pixels at (100, 1000); the bitmap is 100 x 50, four pixels a cell.
        GameObject* card = test::PlaceInPixels("Card", go->transform(), Rect(100, 1000, 400, 200))->gameObject();
        card->SetActive(false);
        mask = card->AddComponent<ScratchCardMask>();
        mask->resolution = 100;
        mask->brushRadius = 20;
        mask->onProgress.AddListener([this](float p) { reports.push_back(p); });
        card->SetActive(true);
        RunFrames(1);
    }
    ScratchCardMask* mask = nullptr;
    std::vector<float> reports;
};

TEST_F(ScratchCardMaskTest, ADraggedFingerErasesItsStrokeAndTheShareComesFromTheBitmap) {
    ASSERT_EQ(mask->bitmapWidth(), 100);
    ASSERT_EQ(mask->bitmapHeight(), 50);
    Drag({120, 1100}, {480, 1100}, 12);
    EXPECT_EQ(mask->erasedShare(), 0.0f) << "locked: nothing is erased";
    EXPECT_TRUE(reports.empty());

    mask->set_rubbable(true);
    Drag({120, 1100}, {480, 1100}, 12);
    // A band 40 high along the middle, from x 100 to 500 with round ends: about 360 x 40 of 400 x 200.
    EXPECT_NEAR(mask->erasedShare(), 0.19f, 0.03f);
    ASSERT_FALSE(reports.empty());
    EXPECT_FLOAT_EQ(reports.back(), mask->erasedShare());
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i], reports[i - 1]);
    EXPECT_TRUE(mask->IsErased(50, 25));
    EXPECT_TRUE(mask->IsErased(10, 25));
    EXPECT_FALSE(mask->IsErased(50, 2)) << "far from the stroke";
    // The drawn cover is clear exactly where the bitmap is erased.
    EXPECT_EQ(mask->texture()->GetPixel32(50, 25).a, 0);
    EXPECT_EQ(mask->texture()->GetPixel32(50, 2).a, 255);

    // The same stroke again erases nothing new; a second one below adds its band.
    const float once = mask->erasedShare();
    Drag({120, 1100}, {480, 1100}, 12);
    EXPECT_FLOAT_EQ(mask->erasedShare(), once);
    Drag({120, 1030}, {480, 1030}, 12);
    EXPECT_GT(mask->erasedShare(), once + 0.1f);

    mask->Reset();
    EXPECT_EQ(mask->erasedShare(), 0.0f);
    EXPECT_FALSE(mask->IsErased(50, 25));
    EXPECT_EQ(mask->texture()->GetPixel32(50, 25).a, 255);
}

TEST_F(ScratchCardMaskTest, RubbingEverywhereErasesAllAndAFingerOffTheCardErasesNothing) {
    mask->set_rubbable(true);
    Drag({10, 10}, {90, 300}, 6);
    EXPECT_EQ(mask->erasedShare(), 0.0f);
    const Rect r = mask->GetPixelAdjustedRect();
    std::vector<Vector2> zigzag;
    for (int row = 0; row <= 6; ++row) {
        const float y = r.yMin() + row * r.height / 6;
        zigzag.push_back({row % 2 ? r.xMax() : r.xMin(), y});
        zigzag.push_back({row % 2 ? r.xMin() : r.xMax(), y});
    }
    mask->RubLocal(zigzag);
    EXPECT_GT(mask->erasedShare(), 0.97f);
}

}  // namespace
