// The boss's carried stack: capacity, cool-downs on the wall clock, which item leaves, the inventory
// mirror, rebuilding from the record, flights and the walking sway; the HUD bar and the endless stack.
#include <gtest/gtest.h>

#include <cmath>

#include "BossFixture.h"
#include "data/GameText.h"
#include "shell/JsonHelper.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"
#include "engine/Transform.h"
#include "world/RewardedPropsManager.h"

namespace RKGame {
namespace {

// Shirts and cloth leave the stack as the Stack kind, gear as the Gear kind; the tests rely on
// that difference to pick an item from under another.
constexpr int kShirt = 2, kCloth = 3, kGear = 4;

// Items enter through the boss, fly to the stack over frames and are mirrored in the inventory
// record, while give-ups are timed by the wall clock. Tests therefore run frames to land items and
// call AdvanceClock before taking one away. The stack's list runs from the bottom item to the top
// one.
class CarryStackTest : public test::BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        BootBoss();
    }
    /// Items made next to the boss, added one after another; all landed.
    std::vector<ResourceItem*> Carry(std::initializer_list<int> itemIds) {
        std::vector<ResourceItem*> out;
        for (int id : itemIds) {
            ResourceItem* item = MakeItem(id, boss()->transform()->position() + eng::Vector3{0, 0, 1});
            // EXPECT and not ASSERT, since gtest's fatal checks can only stand in functions that
            // return void.
            EXPECT_TRUE(boss()->AddItem(*item));
            out.push_back(item);
        }
        EXPECT_TRUE(LandAll());
        return out;
    }
    static std::vector<int> CarriedIds() {
        std::vector<int> ids;
        for (auto* item : stack()->resourceItems()) ids.push_back(item->itemId());
        return ids;
    }
    // Turns an angle above 180 into its negative equal, so 357.5 reads as -2.5 and can be compared
    // with a backward lean.
    static float TiltOf(ResourceItem* item) {
        float a = std::fmod(item->transform()->localEulerAngles().x, 360.f);
        return a > 180 ? a - 360 : a;
    }
};

TEST_F(CarryStackTest, CapacityAndTheInventoryMirror) {
    stack()->SetCapacity(3);
    Carry({kShirt, kShirt, kCloth});
    EXPECT_EQ(Items().ItemCount(kShirt), 2);
    EXPECT_EQ(Items().ItemCount(kCloth), 1);
    EXPECT_TRUE(control()->GetSpState(BossSpState::CarryState));

    ResourceItem* extra = MakeItem(kShirt);
    EXPECT_FALSE(boss()->AddItem(*extra));  // exactly at capacity
    EXPECT_EQ(stack()->Count(), 3);
    // A refused item must not reach the record either.
    EXPECT_EQ(Items().ItemCount(kShirt), 2);
    // The second argument lifts the capacity check, so the same item that was just refused makes
    // the count 4 of 3.
    EXPECT_TRUE(stack()->AddItem(*extra, true));  // beyond it when told to
    EXPECT_EQ(stack()->Count(), 4);

    // Clearing empties the stack, its counts in the record and the carry state together.
    boss()->ClearItems();
    EXPECT_EQ(stack()->Count(), 0);
    EXPECT_EQ(Items().ItemCount(kShirt), 0);
    EXPECT_FALSE(control()->GetSpState(BossSpState::CarryState));
}

TEST_F(CarryStackTest, GivesFollowTheSharedCoolDownOnTheWallClock) {
    // Four shirts match the four steps below that expect goods, so no refusal can come from an
    // empty stack.
    Carry({kShirt, kShirt, kShirt, kShirt});
    Items().AddItem(ItemProxy::kCoinId, 10);
    struct Step {
        int64_t advanceMs;
        bool money;
        bool given;
    };
    // Goods pass 100 ms after the last give-up and money after 10 ms, whichever kind went before.
    // A refused try does not restart the wait: 50 ms is refused, and 50 ms more makes 100 and
    // passes.
    const Step steps[] = {
        {1000, false, true},  {50, false, false},     // 50 ms after a give-up
        {50, false, true},    {5, true, false},       // money 5 ms after a give-up
        {5, true, true},      {5, false, false},      // goods 5 ms after money
        {95, false, true},    {-60000, false, true},  // a clock set back never holds a give-up
        {-60000, true, true},
    };
    // Numbers the steps in the failure trace, as each one depends on the clock left by those
    // before it.
    int step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(step++);
        AdvanceClock(s.advanceMs);
        const int before = stack()->Count();
        ResourceItem* given = s.money ? boss()->ReduceReceiveItem(Row(ItemProxy::kCoinId))
                                      : boss()->ReduceStackItem(ItemCollectType::Stack);
        EXPECT_EQ(given != nullptr, s.given);
        if (s.money && given) {
            EXPECT_EQ(given->itemCollectType(), ItemCollectType::Receive);
            // Money is not taken from the stack: the coin item appears at the collect point.
            EXPECT_NEAR((given->transform()->position() - boss()->collectPoint->position()).magnitude(), 0, 1e-4);
            EXPECT_EQ(Items().ItemCount(ItemProxy::kCoinId), 10);  // the pad that asked spends them
            given->DoRecycle();
        }
        if (!s.money) {
            // A refusal must leave the stack as it was; a give-up takes exactly one item.
            EXPECT_EQ(stack()->Count(), before - (given ? 1 : 0));
        }
        if (given && !s.money) given->DoRecycle();
    }
}

TEST_F(CarryStackTest, NoCoinsNoMoneyAndTheTopmostItemOfTheKindLeaves) {
    EXPECT_EQ(boss()->ReduceReceiveItem(Row(ItemProxy::kCoinId)), nullptr);
    auto carried = Carry({kShirt, kCloth, kGear});
    // A full second rules out the cool-down, so each result below depends on the item kinds alone.
    AdvanceClock(1000);
    EXPECT_EQ(boss()->ReduceStackItem(ItemCollectType::Stack), carried[1]);  // the cloth under the gear
    EXPECT_EQ(CarriedIds(), (std::vector<int>{kShirt, kGear}));
    EXPECT_EQ(carried[1]->transform()->parent(), nullptr);
    EXPECT_EQ(Items().ItemCount(kCloth), 0);
    // The gear sits on the shirt now.
    EXPECT_NEAR(carried[2]->transform()->localPosition().y, Row(kShirt).ItemSize().y + CarryItemHelper::itemGapDistance,
                1e-4);
    AdvanceClock(1000);
    EXPECT_EQ(boss()->ReduceStackItem(ItemCollectType::Gear), carried[2]);
    AdvanceClock(1000);
    // A shirt is still carried, but it is of another kind, so nothing is given.
    EXPECT_EQ(boss()->ReduceStackItem(ItemCollectType::Gear), nullptr);
}

TEST_F(CarryStackTest, ARespawnedBossRebuildsHisLoadFromTheRecordInItsOrder) {
    // The inventory as a saved game holds it, read by a new start of the record.
    RKGame::GameEntry::Setting()->SetString(
        ItemProxy::NAME, RKGame::JsonHelper::ToJson(RKGame::ItemModel{
                             {{kCloth, 3}, {ItemProxy::kCoinId, 50}, {kShirt, 2}, {kGear, 0}, {kShirt + 100, 4}}}));
    // The new record reads the setting written above, so it has to be registered before InitPlayer
    // spawns the boss who rebuilds from it.
    RKGame::ProxyManager::Instance().RegisterProxy(std::make_shared<ItemProxy>());
    GM().InitPlayer();
    ASSERT_NE(boss(), nullptr);
    // Only 3 cloths and 2 shirts make a load: the coins, the zero count and the id 102 add no
    // item, and the order of the entries becomes the order from the bottom up.
    EXPECT_EQ(CarriedIds(), (std::vector<int>{kCloth, kCloth, kCloth, kShirt, kShirt}));
    // Starts below zero so that a bottom item lying exactly at height 0 passes the rising check.
    float lastY = -1;
    for (auto* item : stack()->resourceItems()) {
        // No frame has run since the spawn, so rebuilt items are placed directly and do not fly.
        EXPECT_TRUE(item->inPlace);
        EXPECT_EQ(item->transform()->parent(), stack()->liftPoint.get());
        EXPECT_GT(item->transform()->localPosition().y, lastY);
        lastY = item->transform()->localPosition().y;
    }
    // Adding an item normally raises its count; doing so here would turn 3 into 6.
    EXPECT_EQ(Items().ItemCount(kCloth), 3);  // rebuilding changes no count
    // The carry pose with the suitcase hidden; the spawn puts the collect point back at the suitcase.
    EXPECT_TRUE(control()->GetSpState(BossSpState::CarryState));
    EXPECT_FALSE(control()->suitcase->IsShown());
    EXPECT_EQ(boss()->collectPoint->parent(), control()->suitcase->transform());
}

TEST_F(CarryStackTest, FlyingItemsLandBottomUpAndKeepTheirOwnPlaceWhenOthersLeave) {
    const eng::Vector3 at = boss()->transform()->position();
    // The top item starts nearest: it still waits for the ones below it.
    ResourceItem* a = MakeItem(kShirt, at + eng::Vector3{0, 0, 30});
    ResourceItem* b = MakeItem(kShirt, at + eng::Vector3{0, 0, 20});
    ResourceItem* gear = MakeItem(kGear, at + eng::Vector3{0, 0, 2});
    for (auto* item : {a, b, gear}) ASSERT_TRUE(boss()->AddItem(*item));
    // Two short frames start the flights without ending them, even for the gear that begins only 2
    // away.
    RunFrames(2, 0.02f);
    ASSERT_FALSE(a->inPlace);
    ASSERT_FALSE(gear->inPlace);

    // Both shirts leave while in flight; the gear finds its new slot at the bottom.
    AdvanceClock(1000);
    // The gear on top is of another kind, so the upper shirt goes first and the lower one after
    // it.
    EXPECT_EQ(boss()->ReduceStackItem(ItemCollectType::Stack), b);
    AdvanceClock(1000);
    EXPECT_EQ(boss()->ReduceStackItem(ItemCollectType::Stack), a);
    // Taken before the remaining item lands, to show that those frames no longer move the shirt.
    const eng::Vector3 left = a->transform()->position();
    ASSERT_TRUE(LandAll());
    EXPECT_TRUE(gear->inPlace);
    EXPECT_EQ(gear->transform()->parent(), stack()->liftPoint.get());
    // With both shirts gone the gear's target has dropped to the bottom slot, which is the lift
    // point itself.
    EXPECT_NEAR(gear->transform()->localPosition().magnitude(), 0, 1e-3);
    EXPECT_FALSE(a->inPlace);
    EXPECT_EQ((a->transform()->position() - left).magnitude(), 0);  // its flight ended with the give-up

    // In quick succession: never an item in place above one still flying.
    std::vector<ResourceItem*> more;
    for (int i = 0; i < 4; ++i) {
        // Start distances are 16, 12, 8 and 4, so the later and higher items would arrive first if
        // nothing held them back.
        more.push_back(MakeItem(kShirt, at + eng::Vector3{0, 0, 16.f - 4.f * static_cast<float>(i)}));
        ASSERT_TRUE(boss()->AddItem(*more.back()));
    }
    bool orderKept = true;
    ASSERT_TRUE(RunUntil(
        [&] {
            auto list = stack()->resourceItems();
            // The &= keeps a single violation: once false, the flag stays false however the stack
            // looks at the end.
            for (size_t k = 1; k < list.size(); ++k) orderKept &= !(list[k]->inPlace && !list[k - 1]->inPlace);
            return list.back()->inPlace;
        },
        600, 0.02f));
    EXPECT_TRUE(orderKept);
}

TEST_F(CarryStackTest, SwayTargetsAndSteps) {
    const auto targets = CarryItemHelper::SwayTargets(0, -2);
    // Guards the indexing below, which reads five entries and the last two.
    ASSERT_GE(targets.size(), 6u);
    // The swings alternate around the target -2 and shrink as 2/1, 2/2, 2/3, 2/4, 2/5: -2 - 2 =
    // -4, then -2 + 1 = -1, then -2 - 0.6667. They end once a swing is no more than 0.2, and the
    // target itself comes last.
    const float expected[] = {-4, -1, -2.6667f, -1.5f, -2.4f};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(targets[i], expected[i], 1e-3) << i;
    EXPECT_FLOAT_EQ(targets.back(), -2);
    EXPECT_LE(std::fabs(targets[targets.size() - 2] - (-2)), 0.2f + 1e-4f);
    // With no distance to cover there is no swing, only the target.
    EXPECT_EQ(CarryItemHelper::SwayTargets(-2, -2), std::vector<float>{-2});

    // An ease in and out over ten steps towards 1000: 20 * i * i up to i = 5, which gives 500,
    // then 1000 - 20 * (10 - i) * (10 - i), so 6 gives 680.
    const float steps[] = {0, 20, 80, 180, 320, 500, 680, 820, 920, 980};
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(CarryItemHelper::SwayStep(i), steps[i]) << i;
}

TEST_F(CarryStackTest, AStackOfThreeOrMoreBendsWhileWalkingAndStraightensWhenStopping) {
    auto two = Carry({kShirt, kShirt});
    boss()->SetVelocity({0, 1});
    // Two items are too few to bend, so the sway does not even start.
    EXPECT_FALSE(stack()->leaning);
    RunFrames(30, kDt);
    EXPECT_FLOAT_EQ(TiltOf(two[1]), 0);
    boss()->SetVelocity({0, 0});
    GM().SetGameState(GameState::Guide);  // keeps him where he is

    auto more = Carry({kShirt, kShirt});
    auto list = stack()->resourceItems();
    boss()->SetVelocity({0, 1});
    EXPECT_TRUE(stack()->leaning);
    // The flag tells that a sway is running, not that the stack is bent: it falls once the lean
    // has settled.
    ASSERT_TRUE(RunUntil([] { return !stack()->leaning; }, 2000, kDt));
    // Ten degrees are shared among the four items and multiplied by the position: item 1 leans
    // -2.5 and item 3 leans -7.5, with a tolerance that grows alike.
    const float lean = -10.f / 4;
    EXPECT_NEAR(TiltOf(list[1]), lean, 0.05f);
    EXPECT_NEAR(TiltOf(list[3]), 3 * lean, 0.15f);
    EXPECT_FLOAT_EQ(TiltOf(list[0]), 0);  // the bottom item never turns

    boss()->SetVelocity({0, 0});
    // Stopping starts a second sway, from the lean back to upright.
    EXPECT_TRUE(stack()->leaning);
    ASSERT_TRUE(RunUntil([] { return !stack()->leaning; }, 2000, kDt));
    EXPECT_NEAR(TiltOf(list[1]), 0, 0.05f);
    EXPECT_NEAR(TiltOf(list[3]), 0, 0.15f);
}

TEST_F(CarryStackTest, TheBarShowsTheLoadAndItsFullState) {
    CarryProgressBar* bar = MakeBar();
    stack()->SetCapacity(2);
    Carry({kShirt});
    EXPECT_EQ(bar->countText->text(), "1");
    // One item of two fills half the bar. At capacity the number gives way to the full text, and
    // the colour changes with it.
    EXPECT_FLOAT_EQ(bar->progress->fillAmount(), 0.5f);
    EXPECT_EQ(bar->progress->color(), bar->normalColor);
    Carry({kCloth});
    EXPECT_EQ(bar->countText->text(), GameText::Get(CarryProgressBar::FullTextKey));
    EXPECT_EQ(bar->progress->color(), bar->fullColor);
    AdvanceClock(1000);
    boss()->ReduceStackItem(ItemCollectType::Stack);
    EXPECT_EQ(bar->countText->text(), "1");
}

TEST_F(CarryStackTest, TheEndlessStackOutlivesASkinChangeAndEndsOnTheBossOfTheMoment) {
    CarryProgressBar* bar = MakeBar();
    stack()->SetCapacity(2);
    Carry({kShirt, kShirt});
    boss()->EnterInfiniteStackMode();
    EXPECT_TRUE(bar->infiniteLabel->activeSelf());
    EXPECT_FALSE(bar->countText->gameObject()->activeSelf());
    Carry({kCloth});  // past the capacity
    EXPECT_EQ(stack()->Count(), 3);
    // Two seconds of frames, after which the label must show a little under three minutes.
    RunFrames(20, 0.1f);
    const std::string left = bar->countDownTime->text();
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back(), 's');
    // stoi reads the leading digits and stops at the trailing 's'.
    const int seconds = std::stoi(left);
    EXPECT_GE(seconds, 170);
    EXPECT_LE(seconds, 178);

    // A new skin rebuilds the boss from another template while the reward runs.
    Boss* first = boss();
    User().UseSkin(1);
    ASSERT_NE(boss(), nullptr);
    ASSERT_NE(boss(), first);
    // The new boss gets the small capacity again, so that a fourth item can only be accepted
    // because the mode carried over to him.
    stack()->SetCapacity(2);
    EXPECT_TRUE(boss()->isEnterInfiniteStackMode);
    EXPECT_EQ(stack()->Count(), 3);
    Carry({kCloth});
    EXPECT_EQ(stack()->Count(), 4);

    // 180 seconds of frames, more than the 178 at most that were left, so the reward ends on the
    // new boss.
    RunFrames(900, 0.2f);
    EXPECT_FALSE(boss()->isEnterInfiniteStackMode);
    EXPECT_FALSE(bar->infiniteLabel->activeSelf());
    EXPECT_TRUE(RewardedPropsManager::IsActive(RewardedPropsEventType::InfiniteStackItemShowInterval));
    // Items beyond the capacity stay on the stack when the mode ends: 4 of 2 still reads as full.
    EXPECT_EQ(bar->countText->text(), GameText::Get(CarryProgressBar::FullTextKey));
    ResourceItem* refused = MakeItem(kShirt);
    EXPECT_FALSE(boss()->AddItem(*refused));
    // Two give-ups bring the load from 4 to 2, which is still no room; only the third one below
    // makes space for the refused shirt.
    for (int i = 0; i < 2; ++i) {
        AdvanceClock(1000);
        boss()->ReduceStackItem(ItemCollectType::Stack);
    }
    EXPECT_EQ(bar->countText->text(), GameText::Get(CarryProgressBar::FullTextKey));  // 2 of 2
    AdvanceClock(1000);
    boss()->ReduceStackItem(ItemCollectType::Stack);
    EXPECT_TRUE(boss()->AddItem(*refused));
}

}  // namespace
}  // namespace RKGame
