/*
 * Checks how a pad takes money over time: the size of each step, running out of coins, leaving and
 * returning, and the box of cash offered to a player without coins. Tests send the boss's collider
 * to the pad's triggers and then run frames, with Steps recording each change of paid. Pads from
 * LonePad stand apart from the layout, while pad 101 is used where the floor's saved record
 * matters. Amounts are checked from both sides, on the pad and in the player's coins.
 */
#include <gtest/gtest.h>

#include <vector>

#include "world/PadFixture.h"
#include "shell/Constant.h"
#include "world/RewardedPropsManager.h"

namespace test {
namespace {

using namespace RKGame;

class PadPayTest : public Pads {
protected:
    void SetUp() override {
        Pads::SetUp();
        StartFloor();
    }
    /// A pad of its own (not of the layout) asking `price`.
    PriceFloor* LonePad(int price, int paid = 0, eng::Vector3 at = {-60, 0, -60}) {
        // The data is given to the pad but not added to the floor's saved list, so SavedPad does
        // not find this pad. A paid amount above zero imitates an earlier visit.
        auto* pad =
            dynamic_cast<PriceFloor*>(Creator().CreateUnit(PadAsset, nullptr, at, {0, 0, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(pad, nullptr);
        PriceFloorPoolTransform record;
        record.Index = 900;
        record.Price = price;
        auto data = UnlockBuildingData::Create(900);
        data->paid = paid;
        if (pad) pad->Init(record, data);
        return pad;
    }
    /// What each paying step took, until `done` or the frame cap.
    std::vector<int> Steps(UnlockItemObject& pad, int frames, const std::function<bool()>& done = {}) {
        // Samples once per frame, so two payments within one frame appear as a single larger step.
        // The baseline is the amount already paid, and done is asked after recording, so the
        // finishing step is included.
        std::vector<int> steps;
        int last = pad.paid;
        for (int i = 0; i < frames; ++i) {
            RunFrames(1, kDt);
            if (pad.paid != last) {
                steps.push_back(pad.paid - last);
                last = pad.paid;
            }
            if (done && done()) break;
        }
        return steps;
    }
    int BoxesOfCash() const {
        int n = 0;
        for (const auto& ref : GM().allElements())
            if (auto* u = ref.get(); u && u->IsSpawned() && u->AssetId == CashBox) ++n;
        return n;
    }
};

TEST_F(PadPayTest, APriceIsPaidInFifteenthsWithTheFractionsCarriedOver) {
    struct Case {
        int price;
        std::vector<int> steps;
    };
    // A fifteenth of 37 is 2.47, so the running total goes 2, 4, 7, 9 and reaches 37 in 15 steps.
    // For 100 the total after three steps is 19 where exact fifteenths give 20; fifteen steps come
    // to 99 and a sixteenth takes the last coin. For 10 a fifteenth is below one coin, and the pad
    // takes one per step, ending after 10.
    const std::vector<Case> cases{
        {100, {6, 7, 6, 7, 7, 6, 7, 7, 6, 7, 7, 6, 7, 7, 6, 1}},
        {150, std::vector<int>(15, 10)},
        {37, {2, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3}},
        {10, std::vector<int>(10, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        // Set afresh for each case, so the remaining amount can be checked as 1000 minus this
        // price alone.
        Coins(1000);
        PriceFloor* pad = LonePad(c.price);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->countUI->shown(), std::to_string(c.price));
        pad->TriggerEnter(BossCollider());
        EXPECT_EQ(Steps(*pad, 2000, [&] { return pad->paid >= c.price; }), c.steps);
        EXPECT_EQ(Items().ItemCount(1), 1000 - c.price);
        EXPECT_TRUE(pad->isEnough);
        EXPECT_EQ(pad->countUI->shown(), "0");
        EXPECT_TRUE(pad->recyled);  // a paid pad leaves the floor at once
    }
}

TEST_F(PadPayTest, WithTooFewCoinsThePadTakesWhatThereIsAndWaits) {
    Coins(2);
    PriceFloor* pad = LonePad(10, 7);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->countUI->shown(), "3");
    pad->TriggerEnter(BossCollider());
    // No stop condition is given, so all 100 frames run and show that nothing more is taken once
    // the coins are gone.
    EXPECT_EQ(Steps(*pad, 100), (std::vector<int>{1, 1}));
    EXPECT_EQ(Items().ItemCount(1), 0);
    EXPECT_EQ(pad->paid, 9);
    EXPECT_FALSE(pad->isEnough);
    EXPECT_TRUE(pad->canPlaceItem);
    EXPECT_FALSE(pad->recyled);
    EXPECT_EQ(BoxesOfCash(), 0);  // level 1 has no box of cash

    Coins(5);  // money comes in while the boss waits on the pad
    // Paying resumes without a new TriggerEnter. One coin was still due, so 4 of the 5 remain.
    Advance(2.5f);
    EXPECT_EQ(pad->paid, 10);
    EXPECT_EQ(Items().ItemCount(1), 4);
}

TEST_F(PadPayTest, LeavingMidwayKeepsWhatWasPaidForTheNextVisit) {
    Coins(1000);
    // A pad of the layout, because the test also reads the floor's saved record.
    PriceFloor* pad = PadOf(101);
    ASSERT_NE(pad, nullptr);
    pad->TriggerEnter(BossCollider());
    RunUntil([&] { return pad->paid >= 20; }, 400, kDt);
    pad->TriggerExit(BossCollider());
    // Taken after the exit, since the total may have passed 20 by the size of a step. The range
    // check below makes sure that the pad was left half paid.
    const int paid = pad->paid;
    ASSERT_GE(paid, 20);
    ASSERT_LT(paid, 40);
    EXPECT_FALSE(pad->canPlaceItem);
    Advance(3);
    EXPECT_EQ(pad->paid, paid);
    EXPECT_EQ(Items().ItemCount(1), 1000 - paid);
    EXPECT_EQ(pad->countUI->shown(), std::to_string(40 - paid));
    ASSERT_NE(SavedPad(101), nullptr);
    EXPECT_EQ(SavedPad(101)->paid, paid);

    // The saved record holds the amount across a restart of the game.
    Advance(1);
    Restart();
    ASSERT_TRUE(Floor().UnlockBuildings().has_value());
    // Starting at -1 tells a record that is missing apart from one that has nothing paid.
    int stored = -1;
    for (auto& p : *Floor().UnlockBuildings())
        if (p && p->id == 101) stored = p->paid;
    EXPECT_EQ(stored, paid);
}

TEST_F(PadPayTest, SteppingOutAndStraightBackInRunsOnePayingRoutine) {
    Coins(1000);
    PriceFloor* pad = PadOf(101);
    ASSERT_NE(pad, nullptr);
    StepOn(*pad);
    RunFrames(2, kDt);
    pad->TriggerExit(BossCollider());
    pad->TriggerEnter(BossCollider());
    const int before = pad->paid;
    const std::vector<int> steps = Steps(*pad, 400, [&] { return pad->isEnough; });
    EXPECT_EQ(pad->paid, 40);
    EXPECT_EQ(Items().ItemCount(1), 960);
    // A fifteenth of 40 is 2.67, so one routine takes 2 or 3 at a time. Two steps falling in one
    // frame would show as 4 or more and break the limit below.
    int sum = 0;
    for (int s : steps) sum += s;
    EXPECT_EQ(sum, 40 - before);
    // Two routines would take two steps in one frame now and then.
    for (int s : steps) EXPECT_LE(s, 3);
}

TEST_F(PadPayTest, LeavingWhileTheLabelGrowsCancelsThePaying) {
    Coins(100);
    PriceFloor* pad = PadOf(101);
    ASSERT_NE(pad, nullptr);
    pad->TriggerEnter(BossCollider());
    RunFrames(3, kDt);  // 0.15 s of the 0.5 s growth
    pad->TriggerExit(BossCollider());
    Advance(2);
    EXPECT_EQ(pad->paid, 0);
    EXPECT_FALSE(pad->canPlaceItem);
    EXPECT_EQ(Items().ItemCount(1), 100);
    // The label is back at its resting scale of 0.8, so the growth was undone as well as stopped.
    EXPECT_NEAR(pad->countUI->transform()->localScale().x, 0.8f, 1e-3f);
}

TEST_F(PadPayTest, ABoxOfCashAppearsOnlyWhereAndWhenItMay) {
    auto block = [](eng::Vector3 at) {
        auto* go = eng::GameObject::Create("Block");
        // The blocks go on the building layer so that they count as obstacles to the box.
        go->set_layer(Constant::Layer::BuildingLayerId());
        go->transform()->set_position(at);
        go->AddComponent<eng::BoxCollider>();
        return go;
    };
    struct Case {
        const char* name;
        int level;
        bool showCash;
        int runningEvent;  ///< -1: none
        bool blocked;
        bool box;
    };
    // Each refused case differs from the last one, "free", in a single condition, so a failure
    // points at the condition that was ignored.
    const Case cases[] = {
        {"level 1", 1, true, -1, false, false},
        {"pad without cash", 2, false, -1, false, false},
        {"box event running", 2, true, static_cast<int>(RewardedPropsEventType::BoxOfCashItemShow), false, false},
        {"interval running", 2, true, static_cast<int>(RewardedPropsEventType::BoxOfCashItemShowInterval), false,
         false},
        {"all spots blocked", 2, true, -1, true, false},
        {"free", 2, true, -1, false, true},
    };
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewardedPropsManager* props = RewardedPropsManager::Instance();
        ASSERT_NE(props, nullptr);
        // Both events are cleared first, so that a case starts with just the event it asks for, or
        // with none.
        for (auto type : {RewardedPropsEventType::BoxOfCashItemShow, RewardedPropsEventType::BoxOfCashItemShowInterval})
            props->UnregistRewardedPropsEvent(type);
        if (c.runningEvent >= 0)
            props->RegistRewardedPropsEvent(static_cast<RewardedPropsEventType>(c.runningEvent), nullptr, nullptr);
        User().SetLevel(c.level);
        // Pads stand 20 units apart, well beyond the 3 units at which blocks are placed, so one
        // case cannot disturb the next.
        const eng::Vector3 at{-200.0f + 20.0f * x++, 0, -200};
        PriceFloor* pad = LonePad(10, 0, at);
        ASSERT_NE(pad, nullptr);
        pad->showCash = c.showCash;
        std::vector<eng::GameObject*> blocks;
        if (c.blocked)
            for (eng::Vector3 d :
                 {eng::Vector3{-3, 0, 0}, eng::Vector3{3, 0, 0}, eng::Vector3{0, 0, 3}, eng::Vector3{0, 0, -3}})
                blocks.push_back(block(at + d));
        RunFrames(2, kDt);  // colliders registered
        // Both counts are compared as differences, since units and tracking records from before
        // this call may still be there.
        const int before = BoxesOfCash();
        const size_t tracked = Tracked("coin_add_show").size();
        // Called directly, so the outcome does not depend on paying, coins or the boss's position.
        pad->CreateABoxOfCash();
        EXPECT_EQ(BoxesOfCash() - before, c.box ? 1 : 0);
        EXPECT_EQ(Tracked("coin_add_show").size() - tracked, c.box ? 1u : 0u);
        for (auto* b : blocks) eng::Destroy(b);
        pad->DoRecycle();
    }
}

TEST_F(PadPayTest, ABoxOfCashStandsBesideThePadThirtySecondsThenThePauseBegins) {
    User().SetLevel(2);
    Coins(0);
    PriceFloor* pad = LonePad(10, 0, {-80, 0, -80});
    ASSERT_NE(pad, nullptr);
    // With no coins the pad has nothing to take, and this is what brings the box.
    StepOn(*pad);
    RunFrames(3, kDt);
    TUnit* box = nullptr;
    for (const auto& ref : GM().allElements())
        if (auto* u = ref.get(); u && u->IsSpawned() && u->AssetId == CashBox) box = u;
    ASSERT_NE(box, nullptr);
    // The first free side is the pad's left, three units out.
    const eng::Vector3 offset = box->transform()->position() - pad->transform()->position();
    EXPECT_NEAR(offset.x, -3, 1e-3f);
    EXPECT_NEAR(offset.z, 0, 1e-3f);
    EXPECT_TRUE(RewardedPropsManager::IsActive(RewardedPropsEventType::BoxOfCashItemShow));
    Advance(4);
    EXPECT_EQ(BoxesOfCash(), 1);  // one box however often the pad finds no coins
    // Together with the 4 seconds above this makes 32, just past the box's thirty. The show event
    // must then have given way to the interval event.
    Advance(28);
    EXPECT_TRUE(box->recyled);
    EXPECT_FALSE(RewardedPropsManager::IsActive(RewardedPropsEventType::BoxOfCashItemShow));
    EXPECT_TRUE(RewardedPropsManager::IsActive(RewardedPropsEventType::BoxOfCashItemShowInterval));
}

}  // namespace
}  // namespace test
