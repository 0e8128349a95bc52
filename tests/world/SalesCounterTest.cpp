// Settlement counters: taking goods from carriers, the truck's slots and trips, the money plate.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SalesFixture.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "framework/SettingComponent.h"
#include "world/RewardedPropsManager.h"

namespace test {
namespace {

using RKGame::SettlementClerk;

// Drives a counter either through carriers standing on its plate or by loading the truck directly
// with Fill. The direct way skips the pacing between items, so a truck can be filled within one
// step.
class SalesCounter : public Sales {
protected:
    /// The counter's goods-and-plate spot.
    static eng::Vector3 PlateSpot() { return TriggerCentre(*Counter()); }
    /// "novice_level_1" events of the first goods placed.
    int FirstGoodsEvents() const {
        int n = 0;
        // The same event name can carry other numbers, so only lines with num 5 are counted.
        for (const auto& line : Tracked("novice_level_1")) n += line.find(R"("num":"5")") != std::string::npos;
        return n;
    }
    /// Makes `n` goods and loads them straight onto the truck.
    void Fill(SettlementClerk& counter, int itemId, int n) {
        // An item that could not be made is skipped, so tests that rely on the exact number check
        // LoadedCount or the truck's state afterwards.
        for (int i = 0; i < n; ++i)
            if (auto* item = MakeItem(itemId, counter.transform()->position() + eng::Vector3{0, 1, -2}))
                counter.FillingItem(*item);
    }
};

TEST_F(SalesCounter, TruckSlotsFillLayersOfTwelve) {
    struct Case {
        int index;
        eng::Vector3 slot;
    };
    // Slots run two across, then six rows 0.7 apart, then up a layer of 0.45. Index 47 is layer 3
    // with 11 left over, so column 1 and row 5: (1, 1.35, 3.5). Index 79 is layer 6 with 7 over,
    // so row 3: (1, 2.7, 2.1).
    const Case cases[] = {{0, {0, 0, 0}},      {1, {1, 0, 0}},         {2, {0, 0, 0.7f}},    {11, {1, 0, 3.5f}},
                          {12, {0, 0.45f, 0}}, {47, {1, 1.35f, 3.5f}}, {79, {1, 2.7f, 2.1f}}};
    for (const Case& c : cases) {
        const eng::Vector3 p = SettlementClerk::GetResourceItemPosition(c.index);
        EXPECT_NEAR(p.x, c.slot.x, 1e-5f) << c.index;
        EXPECT_NEAR(p.y, c.slot.y, 1e-5f) << c.index;
        EXPECT_NEAR(p.z, c.slot.z, 1e-5f) << c.index;
    }
}

TEST_F(SalesCounter, ASoldItemLandsInItsSlotAndPaysTheTreasury) {
    StartFloor();
    SettlementClerk& counter = *Counter();
    Fill(counter, Cotton, 3);
    // Items count as loaded as soon as they are handed over, before they land.
    ASSERT_EQ(counter.LoadedCount(), 3);
    // Packages stay hidden while their items fly.
    for (auto& p : counter.FilledItems) EXPECT_FALSE(p->gameObject()->activeSelf());
    // The money is paid on landing, not on loading, so nothing is saved yet.
    EXPECT_EQ(Pile().SavedAmount(), 0);
    StepSeconds(0.5f);
    EXPECT_EQ(Pile().SavedAmount(), 15);  // 3 x price 5
    for (int i = 0; i < 3; ++i) {
        RKGame::TruckPackageItem* package = counter.FilledItems[static_cast<size_t>(i)].get();
        ASSERT_NE(package, nullptr);
        EXPECT_TRUE(package->gameObject()->activeSelf());
        const eng::Vector3 slot = SettlementClerk::GetResourceItemPosition(i);
        // Compared in local space, since the packages travel with the truck.
        EXPECT_LT(eng::Vector3::Distance(package->transform()->localPosition(), slot), 1e-3f) << i;
        EXPECT_NEAR(package->transform()->localScale().x, 1.4f, 1e-5f);
    }
    EXPECT_TRUE(counter.shakeAnimator->GetBool("Collected"));
}

TEST_F(SalesCounter, AFullTruckLeavesAndComesBackEmptyAfterItsTrip) {
    StartFloor();
    SettlementClerk& counter = *Counter();
    const eng::Vector3 home = counter.Truck->position();
    // One short of full: the truck has to wait, and the next single item sends it off.
    Fill(counter, Ore, counter.FillMaxNum() - 1);
    EXPECT_TRUE(counter.IsCarArrived);
    Fill(counter, Ore, 1);
    EXPECT_FALSE(counter.IsCarArrived);
    EXPECT_EQ(Tracked("truck_full").size(), 1u);

    // Goods offered while the truck is away stay with the carrier.
    RKGame::Boss& boss = *TheBoss();
    // Loaded away from the plate and given half a second, so the goods are in the boss's hands
    // before he steps on it.
    Load(boss, Cotton, 3);
    StepSeconds(0.5f);
    Put(boss, PlateSpot());
    // 1.5 s after departure: the boss has stood on the plate for a second and still holds all
    // three.
    StepSeconds(1.0f);
    EXPECT_EQ(boss.ItemCount(), 3);
    EXPECT_FALSE(counter.IsCarArrived);
    EXPECT_GT(eng::Vector3::Distance(counter.Truck->position(), home), 5.0f);
    StepSeconds(1.3f);  // 2.8 s since it left
    EXPECT_FALSE(counter.IsCarArrived);

    // Back 2.9 s after it left, empty, and taking goods again at once.
    StepSeconds(0.2f);
    EXPECT_TRUE(counter.IsCarArrived);
    EXPECT_LT(eng::Vector3::Distance(counter.Truck->position(), home), 1e-3f);
    // The counter may already have taken some goods in these few frames, so only the sum is fixed:
    // none is lost or doubled.
    EXPECT_EQ(counter.LoadedCount() + boss.ItemCount(), 3);
    StepSeconds(0.5f);
    EXPECT_EQ(boss.ItemCount(), 0);
    EXPECT_EQ(counter.LoadedCount(), 3);
    // Ore pays 1 each for the full truck and cotton 5 each for the three that followed.
    EXPECT_EQ(Pile().SavedAmount(), counter.FillMaxNum() * 1 + 3 * 5);
}

TEST_F(SalesCounter, TwoCarriersAreServedOneItemAtATime) {
    StartFloor();
    SettlementClerk& counter = *Counter();
    RKGame::Boss& boss = *TheBoss();
    // Starts far from the counter, so that both carriers reach the plate in the same step.
    RKGame::Porter& porter = *MakePorter({0, 0, -50});
    Load(boss, Ore, 10);
    Load(porter, Ore, 10);
    StepSeconds(0.5f);
    Put(boss, PlateSpot());
    Put(porter, PlateSpot() + eng::Vector3{0.5f, 0, 0});

    std::vector<float> takes;  // game time of each item taken
    std::vector<int> bossLeft, porterLeft;
    float t = 0;
    int loaded = 0;
    while (t < 2.0f) {
        Step();
        t += kStep;
        // Notes each newly loaded item with the time of its step. Two items taken in one step
        // would get the same time and fail the gap check below.
        for (; loaded < counter.LoadedCount(); ++loaded) {
            takes.push_back(t);
            bossLeft.push_back(boss.ItemCount());
            porterLeft.push_back(porter.ItemCount());
        }
    }
    // Twenty items at least 0.05 s apart need about a second, so the two-second loop leaves room.
    ASSERT_EQ(counter.LoadedCount(), 20);
    EXPECT_EQ(boss.ItemCount(), 0);
    EXPECT_EQ(porter.ItemCount(), 0);
    for (size_t i = 1; i < takes.size(); ++i) EXPECT_GT(takes[i] - takes[i - 1], 0.05f - 1e-4f) << i;
    // Both were served along the way, not one after the other.
    EXPECT_LT(bossLeft[9], 10);
    EXPECT_LT(porterLeft[9], 10);
}

TEST_F(SalesCounter, OnlyStackGoodsAreTaken) {
    StartFloor();
    SettlementClerk& counter = *Counter();
    RKGame::Boss& boss = *TheBoss();
    Load(boss, GearItem, 2);
    StepSeconds(0.5f);
    Put(boss, PlateSpot());
    // Long enough for stack goods to have been taken, as the pacing test shows, so the gears were
    // refused and not just slow.
    StepSeconds(1.0f);
    EXPECT_EQ(counter.LoadedCount(), 0);
    EXPECT_EQ(boss.ItemCount(), 2);
}

TEST_F(SalesCounter, TheHoldIsOpenAgainAfterARecycle) {
    StartFloor();
    SettlementClerk* counter = Counter();
    auto* item = MakeItem(Cotton);
    // Starting the coroutine closes the hold at once, and the recycle below then cuts it off
    // before it can open the hold again.
    counter->StartCoroutine(counter->IESpaceFillingItem(item));
    ASSERT_FALSE(counter->isCanSpaceFillingItem);
    counter->DoRecycle();
    RunFrames(1, kStep);
    auto* again = dynamic_cast<SettlementClerk*>(
        Creator().CreateUnit(CounterAsset, GM().buildingRoot.get(), {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, true, false));
    ASSERT_EQ(again, counter);  // the pool hands the same counter out again
    // The reused counter must reset this flag itself. If it stayed false from the interrupted
    // item, the counter would take no more goods.
    EXPECT_TRUE(again->isCanSpaceFillingItem);
    EXPECT_TRUE(again->IsCarArrived);
    EXPECT_EQ(again->LoadedCount(), 0);
}

TEST_F(SalesCounter, TheHintBubbleShowsWhileTheTruckWaitsEmptyOnLevelOne) {
    StartFloor();
    SettlementClerk& counter = *Counter();
    ASSERT_TRUE(counter.DuckBubbleObj);
    EXPECT_TRUE(counter.DuckBubbleObj->activeSelf());
    // A single item is enough to hide the hint.
    Fill(counter, Ore, 1);
    EXPECT_FALSE(counter.DuckBubbleObj->activeSelf());
    // Completes the load and sends the truck away; the 3 s that follow cover its 2.9 s trip.
    Fill(counter, Ore, counter.FillMaxNum() - 1);
    StepSeconds(3.0f);
    EXPECT_TRUE(counter.IsCarArrived);
    EXPECT_TRUE(counter.DuckBubbleObj->activeSelf());
}

TEST_F(SalesCounter, AiPortersWaitAtTheirSpotsThenOnThePlate) {
    StartFloor();
    SettlementClerk& counter = *Counter();
    ASSERT_EQ(counter.AiPorterFindPos.size(), 3u);
    // Workers are numbered from 1 while the list starts at 0, so worker 1 gets spot 0.
    for (int i = 1; i <= 3; ++i)
        EXPECT_LT(eng::Vector3::Distance(counter.GetAIWorkerFindPoint(i),
                                         counter.AiPorterFindPos[static_cast<size_t>(i - 1)]->position()),
                  1e-5f);
    // Numbers on both sides of the range 1 to 3 fall back to the money plate, so no index runs
    // outside the list.
    for (int i : {0, 4, 9})
        EXPECT_LT(eng::Vector3::Distance(counter.GetAIWorkerFindPoint(i), counter.PieceMoneyTrasf->position()), 1e-5f)
            << i;
}

TEST_F(SalesCounter, ThePlateAsksForAnInterstitialOnlyAfterASecond) {
    StartFloor();
    RKGame::Boss& boss = *TheBoss();
    SettlementClerk& counter = *Counter();
    Put(boss, PlateSpot());
    StepSeconds(0.5f);
    // The plate grows to 1.1 while the boss stands on it and goes to 0.9 when he leaves.
    EXPECT_NEAR(counter.PieceMoneyTrasf->localScale().x, 1.1f, 1e-5f);
    EXPECT_TRUE(logs->Contains("DravoTuCache SettlementClerk begin delay show interstitial ad"));
    EXPECT_EQ(FirstGoodsEvents(), 1);
    // Read with a default of true, so an unset flag would fail here.
    EXPECT_FALSE(Setting()->GetBool("FirstPlaceGoods", true));
    SendBossAway();
    // 1.5 s after the delay began, so the ad would have been asked for by now if leaving had not
    // stopped the wait.
    StepSeconds(1.0f);
    EXPECT_NEAR(counter.PieceMoneyTrasf->localScale().x, 0.9f, 1e-5f);
    EXPECT_TRUE(logs->Contains("DravoTuCache SettlementClerk player exit,so stop ad play coroutine"));
    EXPECT_FALSE(logs->Contains("DravoTuCache SettlementClerk do show interstitial ad"));

    Put(boss, PlateSpot());
    // Stepping on again starts a fresh wait, and 1.2 s takes it past the full second.
    StepSeconds(1.2f);
    EXPECT_TRUE(logs->Contains("DravoTuCache SettlementClerk do show interstitial ad"));
    EXPECT_EQ(FirstGoodsEvents(), 1);  // the first time only
}

TEST_F(SalesCounter, TheGuideHidesTheTruckThenDrivesItIn) {
    StartFloor();
    SettlementClerk& counter = *Counter();
    const eng::Vector3 home = counter.Truck->position();
    // The truck is hidden at once, then shown by 0.6 s while still on its way, and at its place by
    // 2.5 s.
    counter.PlayGuideAnim();
    EXPECT_FALSE(counter.Truck->gameObject()->activeSelf());
    StepSeconds(0.6f);
    EXPECT_TRUE(counter.Truck->gameObject()->activeSelf());
    EXPECT_FALSE(counter.IsCarArrived);
    StepSeconds(1.9f);
    EXPECT_TRUE(counter.IsCarArrived);
    EXPECT_LT(eng::Vector3::Distance(counter.Truck->position(), home), 1e-3f);
}

TEST_F(SalesCounter, FromLevelTwoACounterBringsTheOverseerPadAndTimedDiamondBoxes) {
    resources.Write("Prefabs/OverseerPad#20040.prefab",
                    R"({"name": "OverseerPad", "components": [{"type": "TUnit"}]})");
    assetTable.insert(
        assetTable.find("</AssetTable>"),
        R"(<AssetInfo AID="20040" NWE="OverseerPad#20040" RPA="Assets/GameMain/Resources/Prefabs" EXT="prefab" />)");
    StartFloor();
    auto* pools = RKGame::PrefabPoolManager::Instance();
    using Event = RKGame::RewardedPropsEventType;
    EXPECT_FALSE(RKGame::RewardedPropsManager::IsActive(Event::BoxOfDiamondShowInterval));  // level 1
    // The level is raised before the counter is made anew, because the counter built on level 1
    // has brought neither the pad nor the timer.
    User().SetLevel(2);
    // Keys and values are parallel lists, so both grow together.
    pools->PoolKeys.push_back(20040);
    pools->PoolValues.emplace_back();
    pools->PoolValues.back().Count = 1;
    Counter()->DoRecycle();
    RunFrames(1, kStep);
    auto* counter = dynamic_cast<SettlementClerk*>(
        Creator().CreateBuilding(RKGame::BuildingData::Create(1), GM().buildingRoot.get(), true, false));
    ASSERT_NE(counter, nullptr);
    RKGame::TUnit* pad = nullptr;
    for (const auto& ref : GM().allElements())
        if (ref && ref->AssetId == 20040) pad = ref.get();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->transform()->parent(), counter->transform());
    // World positions are compared, so the pad must stand at the birth point and not merely be
    // attached to the counter.
    EXPECT_LT(eng::Vector3::Distance(pad->transform()->position(), counter->OverseerBornPoint->position()), 1e-4f);
    EXPECT_TRUE(RKGame::RewardedPropsManager::IsActive(Event::BoxOfDiamondShowInterval));
    // The pad and the timed event belong to the counter and must go with it; otherwise the next
    // floor would start with leftovers.
    counter->DoRecycle();
    RunFrames(1, kStep);
    EXPECT_FALSE(RKGame::RewardedPropsManager::IsActive(Event::BoxOfDiamondShowInterval));
    EXPECT_FALSE(pad->IsSpawned());
}

TEST_F(SalesCounter, TheShipCarriesEightyAndShowsItsWakeWhileAway) {
    StartFloor();
    auto* ship = dynamic_cast<RKGame::ShipSettlementClerk*>(
        Creator().CreateUnit(ShipAsset, GM().buildingRoot.get(), {0, 0, 30}, {0, 0, 0}, {1, 1, 1}, true, false));
    ASSERT_NE(ship, nullptr);
    // CreateUnit, unlike the CreateBuilding call in the test above, is given no building data, so
    // the ship is initialised by hand.
    ship->Init(RKGame::BuildingData::Create(9), {});
    ASSERT_TRUE(ship->shipEffect);
    EXPECT_FALSE(ship->shipEffect->activeSelf());
    // 79 items leave it waiting and the 80th sends it off, which fixes the capacity from both
    // sides.
    Fill(*ship, Ore, 79);
    EXPECT_TRUE(ship->IsCarArrived);
    Fill(*ship, Ore, 1);
    EXPECT_FALSE(ship->IsCarArrived);
    EXPECT_TRUE(ship->shipEffect->activeSelf());
    // Outlasts the trip, so the wake must be hidden again once the ship is back.
    StepSeconds(3.0f);
    EXPECT_TRUE(ship->IsCarArrived);
    EXPECT_FALSE(ship->shipEffect->activeSelf());
}

}  // namespace
}  // namespace test
