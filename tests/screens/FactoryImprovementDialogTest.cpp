// The factory-upgrade dialog: what each row offers, buying for coins or by ad, and the steps it
// refuses to sell (no price row, the last step already bought, another floor).
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/UIFactoryImprovement.h"
#include "world/FactoryImprovement.h"
#include "world/PropsFixture.h"

namespace test {
namespace {

using namespace RKGame;
using K = FactoryUpgradeType;

// Boots a world with a small price table and opens the upgrade dialog by walking the boss into the
// improvement spot. The tests then press a row's buttons or call its deal directly, and compare
// coins, bought steps and what the row shows.
class FactoryImprovementDialogTest : public PropsWorld {
protected:
    // The price rows are set before BootWorld so that the world starts with them. Their leading
    // fields are id, level, kind, step and price: "|4|1|2|3|150|f" is step 3 of kind 2 on level 1
    // for 150 coins.
    void SetUp() override {
        PropsWorld::SetUp();
        // Level 1: worker speed in two steps; line speed with its second step missing; no storage steps.
        factoryUpgrades = {"|1|1|1|1|100|w", "|2|1|1|2|200|w", "|3|1|2|1|50|f", "|4|1|2|3|150|f", "|5|2|3|1|10|s"};
        BootWorld();
    }
    // Adds the difference to the present balance, which may be negative, so the player holds
    // exactly the given coins whatever the world started with.
    UIFactoryImprovement* Open(int coins) {
        Items().AddItem(1, coins - Items().ItemCount(1));
        GM().FactoryImprovement()->TriggerEnter(BossCollider());
        Advance(0.2f);
        return Form<UIFactoryImprovement>(10012);
    }
    // Kinds count from 1 and the rows from 0.
    static UIFactoryImprovementItem& Row(UIFactoryImprovement* d, int kind) {
        return *d->UIRecruitmentUpgradeItems[kind - 1];
    }
    static std::string Price(UIFactoryImprovementItem& r) { return r.moneytxt->text(); }
    static bool On(const eng::Ref<eng::GameObject>& o) { return o->activeSelf(); }
    static bool Shown(const eng::Ref<eng::Button>& b) { return b->gameObject()->activeSelf(); }
    // Counts the visible dots, or with filled set only those visible dots whose owned mark is on
    // as well.
    static int DotsShown(UIFactoryImprovementItem& r, bool filled) {
        int n = 0;
        for (const auto& d : r.LevelItems())
            n += d->gameObject()->activeSelf() && (!filled || d->levelItemOwnedObj->activeSelf());
        return n;
    }
    static int Steps(K kind) { return Factory().GetCurrentUpgradeLevel(1, kind); }
};

// A row's dots reach up to its highest step and not its number of price rows: line speed has rows
// for steps 1 and 3 and shows three dots. Storage has no steps on this level, so it is at its
// maximum from the start.
TEST_F(FactoryImprovementDialogTest, EachRowOffersItsNextStepWithDotsForEveryStep) {
    UIFactoryImprovement* dialog = Open(100);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->UIRecruitmentUpgradeItems.size(), 3u);
    EXPECT_EQ(Tracked("factory_up_show").size(), 1u);

    struct Case {
        K kind;
        std::string price;
        bool coinGrey;
        int dots;
        bool atMax;
    };
    // With 100 coins the 100-coin step is not grey, so holding exactly the price is enough.
    for (Case c : {Case{K::WorkerSpeed, "100", false, 2, false}, Case{K::FlowLineSpeed, "50", false, 3, false},
                   Case{K::GoodsStorageCapacity, "-", true, 0, true}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        UIFactoryImprovementItem& row = Row(dialog, static_cast<int>(c.kind));
        EXPECT_EQ(row.type(), c.kind);
        // A row at its maximum has no price to offer, so its price text is not compared.
        if (!c.atMax) {
            EXPECT_EQ(Price(row), c.price);
        }
        EXPECT_EQ(On(row.grayMoneyBtnObj), c.coinGrey);
        EXPECT_EQ(DotsShown(row, false), c.dots);
        EXPECT_EQ(DotsShown(row, true), 0);
        EXPECT_EQ(On(row.levelMaxObj), c.atMax);
        EXPECT_EQ(Shown(row.btnBuy), !c.atMax);
        EXPECT_EQ(Shown(row.btnAd), !c.atMax);
    }
}

// Buying takes 100 - 100 = 0 coins left, then the same row offers step 2 for 200, greyed and with
// one dot filled.
TEST_F(FactoryImprovementDialogTest, ExactlyThePriceBuysTheStepAndTheRowMovesOn) {
    UIFactoryImprovement* dialog = Open(100);
    ASSERT_NE(dialog, nullptr);
    UIFactoryImprovementItem& row = Row(dialog, 1);
    row.btnBuy->Press();
    EXPECT_EQ(Items().ItemCount(1), 0);
    EXPECT_EQ(Steps(K::WorkerSpeed), 1);
    EXPECT_EQ(Price(row), "200");
    EXPECT_TRUE(On(row.grayMoneyBtnObj));
    EXPECT_EQ(DotsShown(row, true), 1);
    // Asserted, not expected, because the lines below index the first entry. The event carries
    // unlock_type 0 for coins and 1 for an ad.
    ASSERT_EQ(Tracked("factory_up_click").size(), 1u);
    EXPECT_NE(Tracked("factory_up_click")[0].find(R"("unlock_type":"0")"), std::string::npos);
    EXPECT_NE(Tracked("factory_up_click")[0].find(R"("factory_level":"1")"), std::string::npos);

    // Too few coins now: the grey button does nothing.
    row.btnBuy->Press();
    EXPECT_EQ(Steps(K::WorkerSpeed), 1);
    EXPECT_EQ(Items().ItemCount(1), 0);
}

// 30 coins do not cover the 100-coin step, so the deal can only go through as an ad deal, and the
// balance must not move.
TEST_F(FactoryImprovementDialogTest, AStepBoughtByAdCostsNoCoins) {
    UIFactoryImprovement* dialog = Open(30);
    ASSERT_NE(dialog, nullptr);
    UIFactoryImprovementItem& row = Row(dialog, 1);
    EXPECT_STREQ(UIFactoryImprovementItem::Placement(K::WorkerSpeed), "tarnwick_factory_speed_W_R");
    EXPECT_STREQ(UIFactoryImprovementItem::Placement(static_cast<K>(7)), "tarnwick_TEstetstetetetetete");
    EXPECT_FALSE(On(row.grayAdBtnObj));
    // Calls the deal directly with the ad flag, in place of an ad that has paid out.
    EXPECT_TRUE(row.MakeDeal(K::WorkerSpeed, true));
    EXPECT_EQ(Steps(K::WorkerSpeed), 1);
    EXPECT_EQ(Items().ItemCount(1), 30);
    ASSERT_EQ(Tracked("factory_up_click").size(), 1u);
    EXPECT_NE(Tracked("factory_up_click")[0].find(R"("unlock_type":"1")"), std::string::npos);
}

// Step 1 costs 50, leaving 950. Step 2 has no price row, so both buttons go grey, but the maximum
// mark stays off because step 3 still exists.
TEST_F(FactoryImprovementDialogTest, AMissingPriceRowGreysTheStepInsteadOfGivingItAway) {
    UIFactoryImprovement* dialog = Open(1000);
    ASSERT_NE(dialog, nullptr);
    UIFactoryImprovementItem& row = Row(dialog, 2);
    row.btnBuy->Press();
    ASSERT_EQ(Steps(K::FlowLineSpeed), 1);
    EXPECT_EQ(Items().ItemCount(1), 950);
    EXPECT_TRUE(logs->Contains("no price row for step 2 of kind 2 on level 1"));

    EXPECT_EQ(Price(row), "-");
    EXPECT_TRUE(On(row.grayMoneyBtnObj));
    EXPECT_TRUE(On(row.grayAdBtnObj));
    EXPECT_FALSE(On(row.levelMaxObj));
    // Tries the coin button, the ad button and the direct ad deal in turn. None may treat a
    // missing price as a price of zero.
    row.btnBuy->Press();
    row.btnAd->Press();
    EXPECT_FALSE(row.MakeDeal(K::FlowLineSpeed, true));
    EXPECT_EQ(Steps(K::FlowLineSpeed), 1);
    EXPECT_EQ(Items().ItemCount(1), 950);
}

// Two presses of the same button buy both steps: 1000 - 100 - 200 = 700.
TEST_F(FactoryImprovementDialogTest, TheLastStepShowsTheMaximumAndNothingMoreIsSold) {
    UIFactoryImprovement* dialog = Open(1000);
    ASSERT_NE(dialog, nullptr);
    UIFactoryImprovementItem& row = Row(dialog, 1);
    row.btnBuy->Press();
    row.btnBuy->Press();
    ASSERT_EQ(Steps(K::WorkerSpeed), 2);
    EXPECT_EQ(Items().ItemCount(1), 700);
    EXPECT_TRUE(On(row.levelMaxObj));
    EXPECT_FALSE(Shown(row.btnBuy));
    EXPECT_FALSE(Shown(row.btnAd));
    EXPECT_EQ(DotsShown(row, false), 2);
    EXPECT_EQ(DotsShown(row, true), 2);

    // A late ad reward, or a stale click, cannot go past the last step.
    EXPECT_FALSE(row.MakeDeal(K::WorkerSpeed, true));
    // Called directly because the coin button is hidden by now.
    row.BuyWithCoins();
    EXPECT_EQ(Steps(K::WorkerSpeed), 2);
    EXPECT_EQ(Items().ItemCount(1), 700);
}

// Buys a worker step first and a line step second, so a change in belt speed can be tied to the
// one kind that should cause it.
TEST_F(FactoryImprovementDialogTest, ALineSpeedStepSpeedsUpEveryBeltActiveOrNotAndAWorkerStepNone) {
    auto* running = Spawn<ConveyorBelt>(ids::Belt, {20, 0, 0});
    auto* idle = Spawn<ConveyorBelt>(ids::Belt, {24, 0, 0});
    ASSERT_NE(running, nullptr);
    ASSERT_NE(idle, nullptr);
    // Switched off before the purchase. An upgrade that reached active belts alone would leave
    // this one slow when it is switched on again.
    idle->gameObject()->SetActive(false);
    const float before = running->CurrentSpeed;
    ASSERT_FLOAT_EQ(idle->CurrentSpeed, before);

    UIFactoryImprovement* dialog = Open(1000);
    ASSERT_NE(dialog, nullptr);
    Row(dialog, 1).btnBuy->Press();  // worker speed: belts keep theirs
    EXPECT_FLOAT_EQ(running->CurrentSpeed, before);
    EXPECT_FLOAT_EQ(idle->CurrentSpeed, before);
    Row(dialog, 2).btnBuy->Press();
    ASSERT_EQ(Steps(K::FlowLineSpeed), 1);
    EXPECT_GT(running->CurrentSpeed, before);
    EXPECT_GT(idle->CurrentSpeed, before);
}

// The dialog is opened on level 1 and the player moved to level 2 before the reward comes in. The
// deal is an ad deal, so the empty purse is not what refuses it, and neither level may gain a
// step.
TEST_F(FactoryImprovementDialogTest, ARewardForAnotherFloorBuysNothing) {
    UIFactoryImprovement* dialog = Open(0);
    ASSERT_NE(dialog, nullptr);
    UIFactoryImprovementItem& row = Row(dialog, 1);
    User().SetLevel(2);
    EXPECT_FALSE(row.MakeDeal(K::WorkerSpeed, true));
    EXPECT_EQ(Steps(K::WorkerSpeed), 0);
    EXPECT_EQ(Factory().GetCurrentUpgradeLevel(2, K::WorkerSpeed), 0);
}

}  // namespace
}  // namespace test
