// Money pickups in flight and the floor's starting pile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SalesFixture.h"
#include "framework/SettingComponent.h"
#include "world/GameManager.h"
#include "world/RewardedProps.h"

namespace test {
namespace {

using RKGame::InitCoinPlace;
using RKGame::ReceiveItem;

class SalesPickups : public Sales {
protected:
    // Any pickup asset is given the coin row, so what it looks like has no bearing on the item it
    // stands for.
    ReceiveItem* MakePickup(int asset, eng::Vector3 at) {
        auto* pickup =
            dynamic_cast<ReceiveItem*>(Creator().CreateUnit(asset, nullptr, at, {0, 0, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(pickup, nullptr);
        if (pickup) pickup->Init(Row(1));
        return pickup;
    }
    // Counts over all elements of the floor, wherever a box was placed, and skips references to
    // units already gone.
    static int BoxesOfDiamonds() {
        int n = 0;
        for (const auto& ref : GM().allElements())
            if (ref && ref->GetComponent<RKGame::BoxOfDiamond>()) ++n;
        return n;
    }
};

// The rounds repeat because pickups are pooled: one that came back still shrunk from its last
// flight would fail the scale check in a later round. The boss is not moved back between rounds,
// so each flight has a different distance to cover.
TEST_F(SalesPickups, AFlightToTheBossFollowsHimAndShrinksOnlyInItsLastUnit) {
    StartFloor();
    RKGame::Boss& boss = *TheBoss();
    Put(boss, {0, 0, -30});
    eng::Transform* target = boss.collectPoint.get();
    for (int round = 0; round < 5; ++round) {
        ReceiveItem* coin = MakePickup(CoinPickupAsset, {6, 0, -36});
        ASSERT_NE(coin, nullptr);
        // Turns empty when the coin is recycled. The raw pointer stays set, so this reference has
        // to be checked before each use.
        RKGame::SpawnRef<ReceiveItem> life(coin);
        bool done = false;
        // A negative start value makes the last check fail if the callback never runs.
        float miss = -1;
        // The distance is taken inside the callback, while the coin is still at its landing place;
        // once it is recycled its position means nothing.
        coin->FlyToPlayer([&] {
            done = true;
            miss = eng::Vector3::Distance(coin->transform()->position(), target->position());
        });
        // At most 400 frames, or 8 seconds, so a coin that can't catch up fails the test instead
        // of hanging it.
        for (int f = 0; f < 400 && life; ++f) {
            // The boss walks away at 8 units a second while the coin flies.
            Put(boss, boss.transform()->position() + eng::Vector3{8 * kStep, 0, 0});
            Step();
            if (!life) break;
            const float dist = eng::Vector3::Distance(coin->transform()->position(), target->position());
            const float scale = coin->transform()->localScale().x;
            // Beyond one unit the scale must be exactly full; closer in, the coin may shrink and
            // nothing is checked.
            if (dist > 1.0f) {
                EXPECT_NEAR(scale, 1.0f, 1e-5f) << "round " << round << " frame " << f;
            }
        }
        EXPECT_FALSE(life) << "the coin never reached the boss, round " << round;
        EXPECT_TRUE(done);
        EXPECT_NEAR(miss, 0.0f, 1e-4f);
    }
}

// At such a distance the direction comes out as zero, and a coin moved along it would stay where
// it is for good. Landing therefore has to be decided by distance, not by direction.
TEST_F(SalesPickups, AFlightAHairFromItsTargetStillLands) {
    StartFloor();
    RKGame::Boss& boss = *TheBoss();
    Put(boss, {0, 0, -30});
    eng::Transform* target = boss.collectPoint.get();
    // Closer than the length a direction can be taken from, but not on the target.
    for (const float hair : {2e-6f, 9e-6f}) {
        SCOPED_TRACE(hair);
        ReceiveItem* coin = MakePickup(CoinPickupAsset, {6, 0, -36});
        ASSERT_NE(coin, nullptr);
        RKGame::SpawnRef<ReceiveItem> life(coin);
        bool done = false;
        coin->FlyToPlayer([&] { done = true; });
        StepSeconds(0.45f);  // past the outward part, still far away
        ASSERT_TRUE(life && coin->IsFlying());
        // The offset is along x, where the target sits at 0, so even 2e-6 is kept. Near -30 on z,
        // neighbouring floats are already about 1.9e-6 apart.
        coin->transform()->set_position(target->position() + eng::Vector3{hair, 0, 0});
        // Five frames are ample, as the coin is practically there.
        for (int f = 0; f < 5 && life; ++f) Step();
        EXPECT_FALSE(life) << "the coin hovers at the boss";
        EXPECT_TRUE(done);
    }
}

// The flight to a fixed marker has its own rules: the coin must be at the marker when the
// completion runs, and the completion runs exactly once.
TEST_F(SalesPickups, AFlightToAPadLandsOnItsMarkerBeforeItsCompletion) {
    StartFloor();
    eng::GameObject& marker = *eng::GameObject::Create("Marker");
    marker.transform()->set_position({5, 0, 5});
    ReceiveItem* coin = MakePickup(CoinPickupAsset, {0, 1, 0});
    RKGame::SpawnRef<ReceiveItem> life(coin);
    // A counter rather than a flag, so a second call would show.
    int completions = 0;
    float largest = 0;
    coin->FlyToPriceFloor(marker.transform(), [&] {
        ++completions;
        EXPECT_LT(eng::Vector3::Distance(coin->transform()->position(), marker.transform()->position()), 1e-4f);
    });
    for (int f = 0; f < 300 && life; ++f) {
        Step();
        // The coin starts at height 1, so its scale is sampled only after it has dropped below
        // 0.9. From there on it may be at most half size.
        if (life && coin->transform()->position().y < 0.9f)
            largest = std::max(largest, coin->transform()->localScale().x);
    }
    EXPECT_FALSE(life);
    EXPECT_EQ(completions, 1);
    EXPECT_LE(largest, 0.5f + 1e-5f);
}

// One coin leaves on the entry itself, then a fixed batch per frame: 10 for a pile of 25, giving
// 1, 11, 21 and the last 4, but 30 for a pile of 400. A larger pile thus empties in larger
// batches.
TEST_F(SalesPickups, ThePileLaysOutItsCoinsAndSendsThemInFrames) {
    StartFloor();
    InitCoinPlace& pile = *StartPile();
    struct Case {
        int coins;
        std::vector<int> sentPerFrame;  // coins gone after the entry, then after each frame
    };
    for (const Case& c : {Case{25, {1, 11, 21, 25}}, Case{400, {1, 31, 61, 91}}}) {
        SCOPED_TRACE(c.coins);
        // The pile is rebuilt from its record, so the count is written first and Init called after
        // it.
        RKGame::ProxyManager::BuildingProxy()->SetResourceCount(*pile.buildingData, 0, c.coins);
        pile.Init(pile.buildingData, pile.buildingPoolTransform);
        ASSERT_EQ(pile.coins.size(), static_cast<size_t>(c.coins));
        // Covers the first coin, its neighbour, the start of the second row, the start of the
        // second layer and the last coin.
        for (int i : {0, 1, 3, 15, c.coins - 1})
            EXPECT_LT(eng::Vector3::Distance(pile.coins[static_cast<size_t>(i)]->transform()->localPosition(),
                                             pile.GetCoinPosition(i)),
                      1e-4f);
        const auto coins = pile.coins;
        const int before = Items().ItemCount(1);
        // Calling the trigger directly keeps the count exact: no frame passes between the entry
        // and the first reading. The money is credited in full here, long before the coins arrive.
        pile.TriggerEnter(*TheBoss()->GetComponent<eng::Collider>());
        EXPECT_EQ(Items().ItemCount(1), before + c.coins);
        EXPECT_EQ(pile.SavedCount(), 0);
        std::vector<int> sent{Sent(coins)};
        while (sent.size() < c.sentPerFrame.size()) {
            RunFrames(1, kStep);
            sent.push_back(Sent(coins));
        }
        EXPECT_EQ(sent, c.sentPerFrame);
        // A second entry, and a later set-up of the same floor, find nothing.
        pile.TriggerEnter(*TheBoss()->GetComponent<eng::Collider>());
        EXPECT_EQ(Items().ItemCount(1), before + c.coins);
        pile.Init(pile.buildingData, pile.buildingPoolTransform);
        EXPECT_TRUE(pile.coins.empty());
        // Lets the coins still leaving or in the air finish before the next case lays out its own.
        StepSeconds(3.0f);
    }
}

// Three coins to a row 0.85 apart, five rows 0.55 apart, 15 to a layer 0.33 high. Index 14 is
// column 2 of row 4: -1.275 + 2 * 0.85 = 0.425 and -1.375 + 4 * 0.55 = 0.825. Index 15 starts the
// next layer above index 0.
TEST_F(SalesPickups, APileCoordinateGrid) {
    StartFloor();
    const InitCoinPlace& pile = *StartPile();
    struct Slot {
        int index;
        eng::Vector3 at;
    };
    for (const Slot& s : {Slot{0, {-1.275f, 0, -1.375f}}, Slot{2, {0.425f, 0, -1.375f}}, Slot{3, {-1.275f, 0, -0.825f}},
                          Slot{14, {0.425f, 0, 0.825f}}, Slot{15, {-1.275f, 0.33f, -1.375f}}})
        EXPECT_LT(eng::Vector3::Distance(pile.GetCoinPosition(s.index), s.at), 1e-4f) << s.index;
}

TEST_F(SalesPickups, AnEmptyPileOrOneWithoutACountIgnoresTheBoss) {
    StartFloor();
    InitCoinPlace& pile = *StartPile();
    // No count at all, zero and a negative count must all behave as an empty pile and leave the
    // boss's coins unchanged.
    for (const std::vector<int>& counts : {std::vector<int>{}, std::vector<int>{0}, std::vector<int>{-5}}) {
        // A pile restored from a record with these counts.
        pile.Init(RKGame::BuildingData::Create(pile.buildingData->id, counts, pile.buildingData->resourceType()),
                  pile.buildingPoolTransform);
        EXPECT_TRUE(pile.coins.empty());
        const int before = Items().ItemCount(1);
        pile.TriggerEnter(*TheBoss()->GetComponent<eng::Collider>());
        EXPECT_EQ(Items().ItemCount(1), before);
    }
}

TEST_F(SalesPickups, TheBossWalkingInCollectsTheStartPile) {
    StartFloor();
    InitCoinPlace& pile = *StartPile();
    EXPECT_EQ(pile.coins.size(), 25u);  // the layout's starting coins
    const int before = Items().ItemCount(1);
    // Here the entry comes from physics, unlike the tests that call the trigger themselves; one
    // step is enough for the contact.
    Put(*TheBoss(), TriggerCentre(pile));
    Step();
    EXPECT_EQ(Items().ItemCount(1), before + 25);
    EXPECT_EQ(pile.SavedCount(), 0);
    StepSeconds(3.0f);
    const int effects = EffectsUnder(TheBoss()->collectPoint.get());
    // Effects are limited in rate, so 25 coins may make fewer effects than coins, but at least
    // one.
    EXPECT_GE(effects, 1);
    EXPECT_LE(effects, 25);
}

// The layout's diamonds, the stored setting and the number of boxes expected from them.
struct BoxCase {
    int initDiamond;
    bool newFloorSetting;
    int boxes;
};

class SalesDiamondBox : public SalesPickups, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(SalesDiamondBox, StandsBesideANewPileOnlyWhenLayoutAndSettingSaySo) {
    const BoxCase c = GetParam();
    // Has to precede the start of the floor, which reads the layout; SetUp left one with no
    // diamonds.
    WriteLayout(c.initDiamond);
    StartFloor();
    // Clears boxes that starting the floor may have placed, so only the Init below is measured.
    // The loop runs over a copy because recycling a unit can change the list itself.
    for (const auto& ref : std::vector<eng::Ref<RKGame::TUnit>>(GM().allElements()))
        if (ref && ref->GetComponent<RKGame::BoxOfDiamond>()) ref->DoRecycle();
    // Init consults the setting, so it is stored first.
    Setting()->SetBool(RKGame::GameManager::HasBoxOfDiamondsInNewFloor, c.newFloorSetting);
    InitCoinPlace& pile = *StartPile();
    pile.Init(pile.buildingData, pile.buildingPoolTransform);
    EXPECT_EQ(BoxesOfDiamonds(), c.boxes);
    // The box holds the layout's diamonds, needs no ad and stands three units in front of the
    // pile. In the cases without a box this loop finds nothing.
    for (const auto& ref : GM().allElements())
        if (auto* box = ref ? ref->GetComponent<RKGame::BoxOfDiamond>() : nullptr) {
            EXPECT_EQ(box->diamondCount, c.initDiamond);
            EXPECT_FALSE(box->needAds);
            EXPECT_LT(eng::Vector3::Distance(box->transform()->position(),
                                             pile.transform()->position() + pile.transform()->forward() * 3.0f),
                      1e-4f);
        }
}

// Each condition is switched off once, which shows that both are required. The generated names,
// such as Diamonds30NewFloor, must stay unique and free of punctuation for the test framework.
INSTANTIATE_TEST_SUITE_P(Cases, SalesDiamondBox,
                         ::testing::Values(BoxCase{30, true, 1}, BoxCase{30, false, 0}, BoxCase{0, true, 0}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             return std::string("Diamonds")
                                 .append(std::to_string(info.param.initDiamond))
                                 .append(info.param.newFloorSetting ? "NewFloor" : "TakenBefore");
                         });

}  // namespace
}  // namespace test
