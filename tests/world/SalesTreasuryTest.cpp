// Treasuries: the running amount, the pile of coins, collecting and paying the boss directly.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "SalesFixture.h"
#include "engine/render/Renderer.h"
#include "engine/physics/Collider.h"
#include "world/GameManager.h"
#include "world/GearSettlementPart.h"
#include "world/PlayerBuffHelper.h"
#include "world/RewardedPropsManager.h"

namespace test {
namespace {

using RKGame::Treasury;

// All helpers go through the floor's counter and its treasury, and coins in hand are read as item
// 1.
class SalesTreasury : public Sales {
protected:
    // The value is a factor on income: with 1.5, a sale of 1 adds 1.5.
    static void SetCashBuff(float buff) {
        auto* helper = GM().playerBuffHelper.get();
        ASSERT_NE(helper, nullptr);
        helper->transportationBuff[RKGame::PlayerBuffType::Cash] = buff;
    }
    // Counts live coin objects, which may differ from the saved amount because of buffs, batches
    // and the cap on the pile.
    static int ShownCoins() {
        int n = 0;
        for (const auto& c : Pile().coins) n += static_cast<bool>(c);
        return n;
    }
    static std::string Label() { return Pile().cashText->text; }
    // Placing the boss here and stepping once makes him enter.
    static eng::Vector3 Inside() { return TriggerCentre(Pile()); }
    static int Coins() { return Items().ItemCount(1); }
};

// The grid has the spacing of the start pile but begins at zero. Index 794 is 52 * 15 + 14, so it
// lies on layer 52 at column 2 of row 4, the last place a pile can fill.
TEST_F(SalesTreasury, PileLayoutAndBubbleHeight) {
    StartFloor();
    struct Slot {
        int index;
        eng::Vector3 at;
    };
    for (const Slot& s : {Slot{0, {0, 0, 0}}, Slot{2, {1.7f, 0, 0}}, Slot{3, {0, 0, 0.55f}}, Slot{14, {1.7f, 0, 2.2f}},
                          Slot{15, {0, 0.33f, 0}}, Slot{794, {1.7f, 52 * 0.33f, 2.2f}}}) {
        const eng::Vector3 p = Pile().GetCoinPosition(s.index);
        EXPECT_LT(eng::Vector3::Distance(p, s.at), 1e-4f) << s.index;
    }
    struct Height {
        int coins, layer;
        float bubble;
    };
    // The layer is (coins - 1) / 15, or -1 when empty, and the bubble stands at 3 + 0.3 per layer,
    // capped at 7. With 200 coins, 199 / 15 = 13 and 3 + 3.9 = 6.9; with 795 the sum would be
    // 18.6, so the cap applies.
    for (const Height& h : {Height{0, -1, 3}, Height{1, 0, 3}, Height{15, 0, 3}, Height{16, 1, 3.3f},
                            Height{30, 1, 3.3f}, Height{200, 13, 6.9f}, Height{795, 52, 7}}) {
        EXPECT_EQ(Treasury::HeightIndex(h.coins), h.layer) << h.coins;
        EXPECT_NEAR(Treasury::BubbleHeight(h.coins), h.bubble, 1e-4f) << h.coins;
    }
}

// The running amount goes 1.5, 3, 4.5 and is saved rounded down as 1, 3, 4. Rounding each sale by
// itself would have given 3 in the end.
TEST_F(SalesTreasury, CashBuffFractionsAddUpAndTheAmountSurvivesARestore) {
    StartFloor();
    SetCashBuff(1.5f);
    std::vector<int> saved;
    for (int i = 0; i < 3; ++i) {
        Pile().AddCoin(1);
        saved.push_back(Pile().SavedAmount());
    }
    EXPECT_EQ(saved, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(Label(), "4");
    EXPECT_EQ(Counter()->buildingData->resourceType()[0], 1);

    // A later set-up of the counter restores amount and pile from its record.
    Counter()->Init(Counter()->buildingData, Counter()->buildingPoolTransform);
    // Only the whole amount is in the record, so the leftover half is dropped and the pile is
    // rebuilt with one coin for each saved unit.
    EXPECT_EQ(Pile().SavedAmount(), 4);
    EXPECT_DOUBLE_EQ(Pile().floatCoin, 4.0);
    EXPECT_EQ(ShownCoins(), 4);
    EXPECT_EQ(Label(), "4");
}

// 5 * 1.5 * 2 = 15. Dropping the fraction before doubling would give 14. The pile grows by the
// plain sale of 5, without buff or doubling, and the doubling shows in the coin asset instead.
TEST_F(SalesTreasury, DoubleRevenueDoublesTheAmountAndShowsDoubleCoins) {
    StartFloor();
    SetCashBuff(1.5f);
    RKGame::RewardedPropsManager::Instance()->RegistRewardedPropsEvent(RKGame::RewardedPropsEventType::DoubleRevenue,
                                                                       nullptr, nullptr);
    Pile().AddCoin(5);
    EXPECT_EQ(Pile().SavedAmount(), 15);
    ASSERT_EQ(ShownCoins(), 5);
    for (const auto& c : Pile().coins) EXPECT_EQ(c->AssetId, DoubleCoinAsset);
}

TEST_F(SalesTreasury, BigSalesShowCoinsInBatchesOfTwentyFive) {
    StartFloor();
    struct Case {
        int sale;
        int atOnce, afterOneFrame;
    };
    // The first batch appears at once and the next a frame later, so 60 shows 25 and then 50. With
    // 26, the single coin left after the first batch is still not shown one frame later.
    for (const Case& c : {Case{25, 25, 25}, Case{60, 25, 50}, Case{26, 25, 25}, Case{7, 7, 7}}) {
        // Empties the record and sets the counter up again, so no case inherits coins from the one
        // before.
        RKGame::ProxyManager::BuildingProxy()->SetResourceCount(*Counter()->buildingData, 0, 0);
        Counter()->Init(Counter()->buildingData, Counter()->buildingPoolTransform);
        Pile().AddCoin(c.sale);
        EXPECT_EQ(ShownCoins(), c.atOnce) << c.sale;
        Step();
        EXPECT_EQ(ShownCoins(), c.afterOneFrame) << c.sale;
        EXPECT_EQ(Pile().SavedAmount(), c.sale);  // the amount counts in full
    }
}

// 33 sales of 25 make 825, but the pile holds at most 53 layers of 15, or 795. The same limit
// applies when a pile is rebuilt from a larger saved amount.
TEST_F(SalesTreasury, ThePileStopsAt795CoinsWhileTheAmountKeepsCounting) {
    StartFloor();
    for (int i = 0; i < 33; ++i) Pile().AddCoin(25);
    EXPECT_EQ(ShownCoins(), 795);
    EXPECT_EQ(Pile().SavedAmount(), 825);
    Counter()->Init(Counter()->buildingData, Counter()->buildingPoolTransform);
    EXPECT_EQ(ShownCoins(), 795);
}

// An amount near the top of int must stop there instead of wrapping to a negative number, and must
// stay there on further sales. A negative record counts as zero, is logged, and leaves the
// treasury usable.
TEST_F(SalesTreasury, TheSavedAmountSaturatesAndABadRecordIsRepaired) {
    StartFloor();
    constexpr int top = std::numeric_limits<int>::max();
    RKGame::ProxyManager::BuildingProxy()->SetResourceCount(*Counter()->buildingData, 0, top - 3);
    Counter()->Init(Counter()->buildingData, Counter()->buildingPoolTransform);
    // The cap on shown coins also keeps a huge record from spawning a coin for each unit.
    EXPECT_EQ(ShownCoins(), 795);
    Pile().AddCoin(10);
    EXPECT_EQ(Pile().SavedAmount(), top);
    Pile().AddCoin(10);
    EXPECT_EQ(Pile().SavedAmount(), top);

    RKGame::ProxyManager::BuildingProxy()->SetResourceCount(*Counter()->buildingData, 0, -40);
    Counter()->Init(Counter()->buildingData, Counter()->buildingPoolTransform);
    EXPECT_EQ(Pile().SavedAmount(), 0);
    EXPECT_TRUE(logs->Contains("negative saved amount"));
    Pile().AddCoin(3);
    EXPECT_EQ(Pile().SavedAmount(), 3);
}

TEST_F(SalesTreasury, TheBossCollectsTheAmountAndIsPaidDirectlyWhileInside) {
    StartFloor();
    Pile().AddCoin(20);
    StepSeconds(0.5f);
    const int before = Coins();
    Put(*TheBoss(), Inside());
    // One physics step brings the entry, and the whole amount is paid within it.
    Step();
    EXPECT_TRUE(Pile().isBossInsideTreasury);
    EXPECT_EQ(Coins(), before + 20);
    EXPECT_EQ(Pile().SavedAmount(), 0);
    EXPECT_EQ(Label(), "0");
    EXPECT_TRUE(Pile().coins.empty());

    // A sale while he stands there pays its plain price to him; the pile does not grow.
    SetCashBuff(2.0f);
    // Cotton costs 5 in the item table, so the total becomes 20 + 5 = 25. The buff of 2 applies to
    // money put on the pile, not to this direct payment.
    auto* item = MakeItem(Cotton, Counter()->transform()->position());
    Counter()->FillingItem(*item);
    StepSeconds(0.5f);
    EXPECT_EQ(Coins(), before + 25);
    EXPECT_EQ(Pile().SavedAmount(), 0);
    EXPECT_TRUE(Pile().coins.empty());

    SendBossAway();
    Step();
    EXPECT_FALSE(Pile().isBossInsideTreasury);
    Pile().AddCoin(4);
    // Once he is gone the buff counts again: 4 * 2 = 8.
    EXPECT_EQ(Pile().SavedAmount(), 8);
    EXPECT_EQ(Label(), "8");
}

TEST_F(SalesTreasury, ASalePaysTheBossStandingInsideElseThePile) {
    using Shown = Treasury::SaleCoins;
    struct Case {
        const char* what;
        bool inside;
        Shown shown;
        int price;
        int paid, piled, flying;  ///< to the player, onto the saved amount, coins flying to the boss
    };
    // The coin option decides only whether coins fly to a boss inside; he is paid either way. With
    // the boss away both options put the price on the pile. A negative price changes nothing in
    // either place.
    const Case cases[] = {
        {"counter, boss away", false, Shown::Shown, 7, 0, 7, 0},
        {"making part, boss away", false, Shown::None, 7, 0, 7, 0},
        {"counter, boss inside", true, Shown::Shown, 7, 7, 0, 7},
        {"making part, boss inside", true, Shown::None, 7, 7, 0, 0},
        {"a negative price, boss inside", true, Shown::Shown, -4, 0, 0, 0},
        {"a negative price, boss away", false, Shown::None, -4, 0, 0, 0},
    };
    StartFloor();
    // A factor of 1 lets the price, the saved amount and the number of shown coins be compared
    // directly.
    SetCashBuff(1.0f);
    // Flying coins are looked for under the storage point, which holds them while they travel.
    auto flying = [] {
        int n = 0;
        for (auto* coin : Pile().storagePoint->GetComponentsInChildren<RKGame::ReceiveItem>()) n += coin->IsFlying();
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendBossAway();
        StepSeconds(1.0f);
        if (c.inside) {
            // An empty treasury takes no notice of the boss, so one coin is needed for his entry
            // to count.
            Pile().AddCoin(1);
            Put(*TheBoss(), Inside());
            // Gives that coin time to land, so it does not blur the count of flying coins below.
            StepSeconds(1.0f);
            ASSERT_TRUE(Pile().isBossInsideTreasury);
        }
        // Everything is compared as a difference, since earlier cases leave coins and money
        // behind.
        const int coins = Coins(), saved = Pile().SavedAmount(), pile = ShownCoins(), inFlight = flying();
        Pile().Sell(c.price, c.shown);
        EXPECT_EQ(Coins() - coins, c.paid);
        EXPECT_EQ(Pile().SavedAmount() - saved, c.piled);
        EXPECT_EQ(ShownCoins() - pile, c.piled);
        EXPECT_EQ(flying() - inFlight, c.flying);
        StepSeconds(0.6f);
        EXPECT_EQ(Counter()->buildingData->resourceCount()[0], Pile().SavedAmount()) << "the amount is in the record";
    }
    EXPECT_TRUE(logs->Contains("Treasury: negative sale -4 ignored"));
}

// Only an entry with coins present marks the boss as inside. Sales made while he already stands
// there make no new entry, so he has to leave and come back to collect them.
TEST_F(SalesTreasury, AnEmptyTreasuryIgnoresTheBossUntilItHoldsCoins) {
    StartFloor();
    Put(*TheBoss(), Inside());
    Step();
    EXPECT_FALSE(Pile().isBossInsideTreasury);
    // Sales while he stands there pile up and wait for his next entry.
    Pile().AddCoin(6);
    Step();
    EXPECT_EQ(Pile().SavedAmount(), 6);
    EXPECT_EQ(ShownCoins(), 6);
    const int before = Coins();
    SendBossAway();
    Step();
    Put(*TheBoss(), Inside());
    Step();
    EXPECT_EQ(Coins(), before + 6);
}

TEST_F(SalesTreasury, SetUpForgetsTheBossInside) {
    StartFloor();
    Pile().AddCoin(3);
    // Called directly while the boss is far away, so no exit event will ever clear the flag; Init
    // has to do it.
    Pile().BossEnter();
    ASSERT_TRUE(Pile().isBossInsideTreasury);
    Counter()->Init(Counter()->buildingData, Counter()->buildingPoolTransform);
    EXPECT_FALSE(Pile().isBossInsideTreasury);
    Pile().AddCoin(3);
    // The first three coins went to the boss on his entry, so this is the second sale alone.
    EXPECT_EQ(Pile().SavedAmount(), 3);
}

TEST_F(SalesTreasury, CollectedCoinsLeaveOneThenTenPerFrame) {
    StartFloor();
    for (int i = 0; i < 4; ++i) Pile().AddCoin(25);
    StepSeconds(0.5f);
    // A copy, because the treasury empties its own list as soon as the boss enters.
    const auto pile = Pile().coins;
    ASSERT_EQ(pile.size(), 100u);
    // No frame passes before the first reading, so the one coin sent on entry shows separately
    // from the batches of ten.
    Pile().BossEnter();
    std::vector<int> sent{Sent(pile)};
    for (int f = 0; f < 3; ++f) {
        RunFrames(1, kStep);
        sent.push_back(Sent(pile));
    }
    EXPECT_EQ(sent, (std::vector<int>{1, 11, 21, 31}));
}

// The bound is worked out from the time that really passed: one effect at the start and one more
// for each full CDms. Effects stay in place here, so those counted at the end are all that were
// made.
TEST_F(SalesTreasury, TheCollectEffectPlaysAtMostTwiceASecond) {
    StartFloor();
    for (int i = 0; i < 4; ++i) Pile().AddCoin(25);
    StepSeconds(0.5f);
    const auto pile = Pile().coins;
    const int64_t start = eng::WallClock::UnixMillis();
    Put(*TheBoss(), Inside());
    ASSERT_TRUE(RunUntil(
        [&] {
            // RunUntil does not go through Step, so the clock is moved by hand. If it stood still,
            // the waiting time between effects would never run out.
            eng::WallClock::Advance(static_cast<int64_t>(kStep * 1000));
            for (const auto& c : pile)
                if (c) return false;
            return true;
        },
        600, kStep));
    const int64_t elapsed = eng::WallClock::UnixMillis() - start;
    const int effects = EffectsUnder(TheBoss()->collectPoint.get());
    EXPECT_GE(effects, 1);
    EXPECT_LE(effects, static_cast<int>(elapsed / Treasury::CDms) + 1);
    EXPECT_LT(effects, 100);
}

// The ad starts after a delay that is longer than the half second spent inside here and over
// within the 1.2 seconds of the second visit. Leaving stops the wait.
TEST_F(SalesTreasury, LeavingWithinASecondOfCollectingAsksForNoAd) {
    StartFloor();
    Pile().AddCoin(5);
    Put(*TheBoss(), Inside());
    StepSeconds(0.5f);
    SendBossAway();
    StepSeconds(1.0f);
    EXPECT_TRUE(logs->Contains("DravoTuCache Treasury begin delay show interstitial ad"));
    EXPECT_TRUE(logs->Contains("DravoTuCache Treasury player exit,so stop ad play coroutine"));
    // Has to be checked before the second visit, because the log keeps growing and will then
    // contain this line.
    EXPECT_FALSE(logs->Contains("DravoTuCache Treasury do show interstitial ad"));

    Pile().AddCoin(5);
    Put(*TheBoss(), Inside());
    StepSeconds(1.2f);
    EXPECT_TRUE(logs->Contains("DravoTuCache Treasury do show interstitial ad"));
}

// Init may be given any building record and a slot in it. With slot 2 and a record without counts,
// the lists are filled up to three entries, the counts with 0 and the types with coins, and sales
// go into the third.
TEST_F(SalesTreasury, AStandingPileWorksOnceItsBuildingIsSetUp) {
    StartFloor();
    auto* stand = dynamic_cast<RKGame::Building*>(
        Creator().CreateUnit(StandAsset, GM().buildingRoot.get(), {0, 0, 40}, {0, 0, 0}, {1, 1, 1}, true, false));
    ASSERT_NE(stand, nullptr);
    auto* treasury = stand->GetComponentInChildren<Treasury>();
    ASSERT_NE(treasury, nullptr);
    auto record = RKGame::BuildingData::Create(7);
    treasury->Init(record, 2);
    EXPECT_EQ(record->resourceCount(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(record->resourceType(), (std::vector<int>{1, 1, 1}));
    treasury->AddCoin(9);
    EXPECT_EQ(record->resourceCount()[2], 9);
    EXPECT_EQ(treasury->coins.size(), 9u);
}

/// A making part that notes who came to its money point.
class ProbePart : public RKGame::GearSettlementPart {
    ENG_TYPE(ProbePart, RKGame::GearSettlementPart)

public:
    // Plain counters, since the test only asks how often each hook was called.
    int enters = 0, stays = 0;
    void PorterEnter(RKGame::Boss&, RKGame::TreasuryTrigger&) override { ++enters; }
    void PorterStay(RKGame::Porter&) override { ++stays; }
};

// The boss reports to the part once on entry, a porter on each step of his stay. The plate grows
// to 1.1 when the boss comes and drops to 0.9 when everyone has left.
TEST_F(SalesTreasury, AMoneyPointHandsItsVisitorsToItsPart) {
    StartFloor();
    auto* part = eng::GameObject::Create("Part")->AddComponent<ProbePart>();
    eng::GameObject* point = eng::GameObject::Create("Point");
    point->transform()->set_position({30, 0, 30});
    point->AddComponent<eng::BoxCollider>()->set_isTrigger(true);
    eng::GameObject* plate = eng::GameObject::Create("Plate", point->transform());
    auto* trigger = point->AddComponent<RKGame::TreasuryTrigger>();
    // Part and plate are assigned before the first step, so the first contact already finds them.
    trigger->gearSettlementPart = part;
    trigger->PieceMoneyTrasf = plate->transform();
    RKGame::Porter& porter = *MakePorter({30, 0, 30});
    StepSeconds(0.1f);
    EXPECT_EQ(part->enters, 0);  // a porter is not the boss
    // A tenth of a second is five frames; four are asked for, which leaves one for the contact to
    // begin.
    EXPECT_GE(part->stays, 4);
    Put(*TheBoss(), {30, 0, 30});
    Step();
    EXPECT_EQ(part->enters, 1);
    EXPECT_NEAR(plate->transform()->localScale().x, 1.1f, 1e-5f);
    SendBossAway();
    // Boss and porter are sent to different spots, and both must go before the plate shows the
    // point as deserted.
    Put(porter, {0, 0, -70});
    Step();
    EXPECT_NEAR(plate->transform()->localScale().x, 0.9f, 1e-5f);
}

}  // namespace
}  // namespace test
