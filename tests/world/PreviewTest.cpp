/*
 * Exercises the preview a price pad gives of what it unlocks: a bubble over the floor, plus copies
 * of the pad's buildings on a separate stage. The fixture registers cameras and a stage with GM(),
 * and the tests open pads, call the show, scale and hide methods, and read the outcome back from
 * GM(). That shared state holds one current pad, one bubble and one list of copies, so showing a
 * second pad displaces the first. A bubble exists only after a show, which therefore comes before
 * each check of its size or place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Json.h"
#include "engine/render/Camera.h"
#include "support/Packaged.h"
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
        // Both start inactive so that finding them active later proves that showing the preview
        // switched them on.
        camera->SetActive(false);
        stage->SetActive(false);
        GM().unlockBuildingRenderCamera = camera->transform();
        GM().unlockBuildingRenderPoint = stage->transform();
        bubbleCamera = eng::GameObject::Create("BubbleCamera");
        bubbleCamera->SetActive(false);
        GM().unlockBubbleCamera = bubbleCamera->transform();
    }
    // Read this again after each show or hide: a show puts a new bubble in place of the old one,
    // and the result is null once the bubble is gone.
    static TUnit* Bubble() { return GM().buildingRenderBubble.get(); }
    void PutBoss(eng::Vector3 at) { GM().GetBossTransform()->set_position(at); }

    eng::GameObject* camera = nullptr;
    eng::GameObject* stage = nullptr;
    eng::GameObject* bubbleCamera = nullptr;
};

TEST_F(PreviewTest, TheBubbleGrowsAsTheBossComesNearWithoutEverDividingByZero) {
    struct Case {
        float distance, size;
    };
    // The size is 1 up to distance 1, falls in a straight line to 0.5 at distance 3, and stays
    // there. Between those ends it equals 1.25 - distance / 4, so 2.5 gives 0.625. Negative
    // distances count as near, while infinity and NaN count as far.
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
    // With the pad scaled by 2, an offset of 4 counts as distance 2 and gives 0.75, and 6 counts
    // as 3 and gives 0.5. The first spot shows that height is ignored: 5 units up would count as
    // 2.5 and give 0.625, yet the size stays 1.
    for (const Spot& s : {Spot{{0, 5, 0}, 1}, Spot{{4, 0, 0}, 0.75f}, Spot{{0, 0, -6}, 0.5f}, Spot{{30, 0, 0}, 0.5f}}) {
        PutBoss(centre + s.offset);
        pad->SetUnlockBubbleScale();
        EXPECT_NEAR(Bubble()->transform()->localScale().x, s.size, 1e-4f);
    }
    // A pad scale of zero leaves no unit to measure the distance in. The test fixes no exact size
    // for this case, only that the result is finite and within the usual 0.5 to 1.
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
    // The bubble sits back from its anchor by PullBack, against its own forward direction. Adding
    // that stretch again recovers the anchor, whose height over the pad can then be compared with
    // Height.
    const eng::Vector3 above =
        Bubble()->transform()->position() + Bubble()->transform()->forward() * BuildingRenderBubble::PullBack;
    EXPECT_NEAR(above.y, pad->transform()->position().y + BuildingRenderBubble::Height, 1e-3f);
    // Before the test asks for a new scale, a freshly shown bubble has the smallest size on the
    // curve.
    EXPECT_NEAR(Bubble()->transform()->localScale().x, 0.5f, 1e-5f);

    ASSERT_EQ(GM().buildingsInRenderBubble.size(), 2u);
    Building* first = GM().buildingsInRenderBubble[0].get();
    Building* second = GM().buildingsInRenderBubble[1].get();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->transform()->parent(), stage->transform());
    EXPECT_EQ(first->transform()->localPosition(), (eng::Vector3{0, 0, 0}));
    EXPECT_EQ(first->transform()->localScale(), (eng::Vector3{2, 2, 2}));
    // The first building is the origin, so the second lands at (5, 0, 3) - (1, 0, 1) = (4, 0, 2).
    // The copies' own scale of 2 does not stretch the gap between them.
    EXPECT_EQ(second->transform()->localPosition(), (eng::Vector3{4, 0, 2}));

    // A pad whose buildings are all of the unpictured kinds shows an empty stage.
    PriceFloor* other = Open(106);
    ASSERT_NE(other, nullptr);
    other->ShowUnlockBubble();
    EXPECT_TRUE(GM().buildingsInRenderBubble.empty());
    // These pointers were taken before the second show, so they report on the first pad's copies,
    // which must have been given back even though no new ones replaced them.
    EXPECT_FALSE(first->IsSpawned());
    EXPECT_FALSE(second->IsSpawned());
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_EQ(GM().currentPriceFloor.get(), other);
}

TEST_F(PreviewTest, TheGameCameraSeesTheBubbleClearOfThePadItsPriceAndTheBossThere) {
    // The game's camera and the bubble's picture as packaged, at the phone's portrait shape.
    const eng::Json scene = eng::Json::parse(PackagedResource("../Scenes/TarnwickScene.scene"));
    const eng::Json& main = scene.at("roots").at(0);
    ASSERT_EQ(main.at("name"), "Main Camera");
    const eng::Json& lens = main.at("components").at(0);
    const eng::Json& from = main.at("transform");
    // The x scale of the prefab's first child serves as the picture's width, and half of it as the
    // bubble's radius further down.
    const float picture = eng::Json::parse(PackagedResource("Prefabs/World/BuildingRenderBubble#10502.prefab"))
                              .at("children")
                              .at(0)
                              .at("transform")
                              .at("localScale")
                              .at(0)
                              .get<float>();
    auto* cam = eng::GameObject::Create("GameCamera")->AddComponent<eng::Camera>();
    cam->fieldOfView = lens.at("fieldOfView").get<float>();
    cam->nearClipPlane = lens.at("nearClipPlane").get<float>();
    cam->set_aspect(540.0f / 1200.0f);

    PriceFloor* pad = Open(105);
    ASSERT_NE(pad, nullptr);
    const eng::Vector3 at = pad->transform()->position();
    auto v = [](const eng::Json& a) {
        return eng::Vector3{a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>()};
    };
    cam->transform()->set_position(at + v(from.at("localPosition")));  // the camera follows the boss on the pad
    cam->transform()->set_eulerAngles(v(from.at("localRotation")));
    // With the boss on the pad the bubble has its full size of 1, the case in which it covers the
    // most of the screen.
    PutBoss(at);
    pad->ShowUnlockBubble();
    pad->SetUnlockBubbleScale();
    ASSERT_NE(Bubble(), nullptr);
    eng::Transform* bubble = Bubble()->transform();
    ASSERT_NEAR(bubble->localScale().x, 1.0f, 1e-4f);

    // Viewport units, y scaled to x so the bubble's outline is a circle.
    auto seen = [&](eng::Vector3 world) {
        // The aspect is 540 / 1200 = 0.45, so dividing y by it makes the top edge of the screen 1
        // / 0.45, about 2.22, instead of 1. Distances in x and y then share one unit, and a single
        // radius works in each direction.
        const eng::Vector3 p = cam->WorldToViewportPoint(world);
        return eng::Vector3{p.x, p.y / cam->aspect(), 0};
    };
    const eng::Vector3 centre = seen(bubble->position());
    const float radius = eng::Vector3::Distance(centre, seen(bubble->position() + bubble->right() * picture * 0.5f));
    EXPECT_GT(radius, 0.15f);  // still a bubble one reads at a glance
    EXPECT_LT(seen(bubble->position() + bubble->up() * picture * 0.5f).y, 1.0f / cam->aspect());  // on screen
    struct Spot {
        const char* what;
        eng::Vector3 world;
    };
    for (const Spot& s : {Spot{"the pad", at}, Spot{"its price", at + eng::Vector3{0, 0.1f, 0.3f}},
                          Spot{"the boss's head", at + eng::Vector3{0, 2.2f, 0}},
                          Spot{"the boss a step behind the pad", at + eng::Vector3{0, 2.2f, 1.2f}}}) {
        SCOPED_TRACE(s.what);
        // A spot is clear of the bubble when it lies farther from the centre than the outline
        // does.
        EXPECT_GT(eng::Vector3::Distance(seen(s.world), centre), radius);
    }
}

TEST_F(PreviewTest, HidingConcernsOnlyThePadWhosePreviewShows) {
    PriceFloor* a = Open(105);
    PriceFloor* b = Open(106);
    ASSERT_TRUE(a && b);
    a->ShowUnlockBubble();
    // A SpawnRef turns false once the spawn it was taken from ends. A raw pointer could not show
    // that, because a pool may hand the same instance out again.
    SpawnRef<TUnit> first(Bubble());
    b->ShowUnlockBubble();  // replaces a's at once
    EXPECT_FALSE(first);
    TUnit* second = Bubble();
    ASSERT_NE(second, nullptr);

    // Pad a is no longer the current one, so its late hide must leave b's bubble and camera
    // untouched.
    a->HideUnlockBubble();
    EXPECT_EQ(Bubble(), second);
    EXPECT_TRUE(camera->activeSelf());

    EXPECT_TRUE(bubbleCamera->activeSelf());
    b->HideUnlockBubble();
    EXPECT_EQ(GM().currentPriceFloor.get(), nullptr);
    EXPECT_FALSE(camera->activeSelf());
    EXPECT_FALSE(stage->activeSelf());
    // Hiding clears the current pad and switches off the stage and its camera at once, but the
    // bubble and the bubble camera last until the shrinking ends. Switching that camera off with
    // the others would cut the shrinking short on screen.
    SpawnRef<TUnit> shrinking(second);
    EXPECT_TRUE(shrinking);  // it shrinks first, still drawn over the floor
    EXPECT_TRUE(bubbleCamera->activeSelf());
    Advance(0.5f);
    EXPECT_FALSE(shrinking);
    EXPECT_EQ(Bubble(), nullptr);
    EXPECT_FALSE(bubbleCamera->activeSelf());

    // A preview started while the last one shrinks ends the shrinking at once.
    a->ShowUnlockBubble();
    SpawnRef<TUnit> third(Bubble());
    a->HideUnlockBubble();
    b->ShowUnlockBubble();
    EXPECT_FALSE(third);
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_TRUE(bubbleCamera->activeSelf());
    // The new bubble starts at the normal 0.5 and takes over nothing from the one that was
    // shrinking.
    EXPECT_NEAR(Bubble()->transform()->localScale().x, 0.5f, 1e-5f);
}

TEST_F(PreviewTest, APaidPadTakesItsPreviewAwayAndANewFloorStartsWithoutOne) {
    PriceFloor* pad = Open(105);
    ASSERT_NE(pad, nullptr);
    pad->ShowUnlockBubble();
    Coins(100);
    pad->TriggerEnter(BossCollider());
    // The test never hides the preview itself: once the payment completes, the pad has to have
    // cleared it.
    RunUntil([&] { return pad->isEnough; }, 400, kDt);
    EXPECT_EQ(GM().currentPriceFloor.get(), nullptr);
    EXPECT_TRUE(GM().buildingsInRenderBubble.empty());

    PadOf(101)->ShowUnlockBubble();
    // The level changes while a preview is showing. The bubble is checked with no time advanced in
    // between, so it must go at once instead of shrinking.
    GM().EnterNewLevel(false);
    EXPECT_EQ(GM().currentPriceFloor.get(), nullptr);
    EXPECT_EQ(Bubble(), nullptr);
    EXPECT_FALSE(stage->activeSelf());
}

}  // namespace
}  // namespace test
