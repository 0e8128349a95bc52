#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/PadFixture.h"

namespace test {
namespace {

using namespace RKGame;

class PreviewTest : public Pads {
protected:
    void SetUp() override {
        Pads::SetUp();
        StartFloor();
        camera = eng::GameObject::Create("PreviewCamera");
        stage = eng::GameObject::Create("Stage");
        stage->transform()->set_position({500, 0, 500});
        camera->SetActive(false);
        stage->SetActive(false);
        GM().unlockBuildingRenderCamera = camera->transform();
        GM().unlockBuildingRenderPoint = stage->transform();
    }
    static TUnit* Bubble() { return GM().buildingRenderBubble.get(); }
    void PutBoss(eng::Vector3 at) { GM().GetBossTransform()->set_position(at); }

    eng::GameObject* camera = nullptr;
    eng::GameObject* stage = nullptr;
};

TEST_F(PreviewTest, TheBubbleGrowsAsTheBossComesNearWithoutEverDividingByZero) {
    struct Case {
        float distance, size;
    };
    for (const Case& c :
         {Case{0, 1}, Case{1, 1}, Case{2, 0.75f}, Case{2.5f, 0.625f}, Case{3, 0.5f}, Case{12, 0.5f}, Case{-1, 1},
          Case{std::numeric_limits<float>::infinity(), 0.5f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.5f}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_FLOAT_EQ(PriceFloor::BubbleSizeAt(c.distance), c.size);
    }

    PriceFloor* pad = Open(105);
    ASSERT_NE(pad, nullptr);
    pad->transform()->set_localScale({2, 2, 2});  // distances count in pad-scale units
    pad->ShowUnlockBubble();
    ASSERT_NE(Bubble(), nullptr);
    const eng::Vector3 centre = pad->transform()->position();
    struct Spot {
        eng::Vector3 offset;
        float size;
    };
    for (const Spot& s : {Spot{{0, 5, 0}, 1}, Spot{{4, 0, 0}, 0.75f}, Spot{{0, 0, -6}, 0.5f}, Spot{{30, 0, 0}, 0.5f}}) {
        PutBoss(centre + s.offset);
        pad->SetUnlockBubbleScale();
        EXPECT_NEAR(Bubble()->transform()->localScale().x, s.size, 1e-4f);
    }
    pad->transform()->set_localScale({0, 0, 0});
    PutBoss(centre + eng::Vector3{1, 0, 0});
    pad->SetUnlockBubbleScale();
    const float size = Bubble()->transform()->localScale().x;
    EXPECT_TRUE(std::isfinite(size));
    EXPECT_GE(size, 0.5f);
    EXPECT_LE(size, 1.0f);
}

TEST_F(PreviewTest, TheStageShowsStillCopiesPlacedRelativeToTheFirst) {
    PriceFloor* pad = Open(105);  // buildings 7 at (1, 0, 1) and 8 at (5, 0, 3)
    ASSERT_NE(pad, nullptr);
    const size_t registered = GM().allElements().size();
    pad->ShowUnlockBubble();
    EXPECT_TRUE(camera->activeSelf());
    EXPECT_TRUE(stage->activeSelf());
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_EQ(GM().currentPriceFloor.get(), pad);
    EXPECT_EQ(GM().allElements().size(), registered + 1);  // the bubble; the copies are not floor units
    const eng::Vector3 above = Bubble()->transform()->position() + Bubble()->transform()->forward() * 20.0f;
    EXPECT_NEAR(above.y, pad->transform()->position().y + 4, 1e-3f);
    EXPECT_NEAR(Bubble()->transform()->localScale().x, 0.5f, 1e-5f);

    ASSERT_EQ(GM().buildingsInRenderBubble.size(), 2u);
    Building* first = GM().buildingsInRenderBubble[0].get();
    Building* second = GM().buildingsInRenderBubble[1].get();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->transform()->parent(), stage->transform());
    EXPECT_EQ(first->transform()->localPosition(), (eng::Vector3{0, 0, 0}));
    EXPECT_EQ(first->transform()->localScale(), (eng::Vector3{2, 2, 2}));
    EXPECT_EQ(second->transform()->localPosition(), (eng::Vector3{4, 0, 2}));

    // A pad whose buildings are all of the unpictured kinds shows an empty stage.
    PriceFloor* other = Open(106);
    ASSERT_NE(other, nullptr);
    other->ShowUnlockBubble();
    EXPECT_TRUE(GM().buildingsInRenderBubble.empty());
    EXPECT_FALSE(first->IsSpawned());
    EXPECT_FALSE(second->IsSpawned());
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_EQ(GM().currentPriceFloor.get(), other);
}

TEST_F(PreviewTest, HidingConcernsOnlyThePadWhosePreviewShows) {
    PriceFloor* a = Open(105);
    PriceFloor* b = Open(106);
    ASSERT_TRUE(a && b);
    a->ShowUnlockBubble();
    SpawnRef<TUnit> first(Bubble());
    b->ShowUnlockBubble();  // replaces a's at once
    EXPECT_FALSE(first);
    TUnit* second = Bubble();
    ASSERT_NE(second, nullptr);

    a->HideUnlockBubble();
    EXPECT_EQ(Bubble(), second);
    EXPECT_TRUE(camera->activeSelf());

    b->HideUnlockBubble();
    EXPECT_EQ(GM().currentPriceFloor.get(), nullptr);
    EXPECT_FALSE(camera->activeSelf());
    EXPECT_FALSE(stage->activeSelf());
    SpawnRef<TUnit> shrinking(second);
    EXPECT_TRUE(shrinking);  // it shrinks first
    Advance(0.5f);
    EXPECT_FALSE(shrinking);
    EXPECT_EQ(Bubble(), nullptr);

    // A preview started while the last one shrinks ends the shrinking at once.
    a->ShowUnlockBubble();
    SpawnRef<TUnit> third(Bubble());
    a->HideUnlockBubble();
    b->ShowUnlockBubble();
    EXPECT_FALSE(third);
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_NEAR(Bubble()->transform()->localScale().x, 0.5f, 1e-5f);
}

TEST_F(PreviewTest, APaidPadTakesItsPreviewAwayAndANewFloorStartsWithoutOne) {
    PriceFloor* pad = Open(105);
    ASSERT_NE(pad, nullptr);
    pad->ShowUnlockBubble();
    Coins(100);
    pad->TriggerEnter(BossCollider());
    RunUntil([&] { return pad->isEnough; }, 400, kDt);
    EXPECT_EQ(GM().currentPriceFloor.get(), nullptr);
    EXPECT_TRUE(GM().buildingsInRenderBubble.empty());

    PadOf(101)->ShowUnlockBubble();
    GM().EnterNewLevel(false);
    EXPECT_EQ(GM().currentPriceFloor.get(), nullptr);
    EXPECT_EQ(Bubble(), nullptr);
    EXPECT_FALSE(stage->activeSelf());
}

}  // namespace
}  // namespace test
