// The reward props on the floor: who opens their offers, what they pay, and that each pays once and
// nothing after it has gone.
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "data/GameText.h"
#include "engine/Transform.h"
#include "framework/SettingComponent.h"
#include "screens/UIBoxOfCash.h"
#include "screens/UIBoxOfDiamond.h"
#include "world/RewardedProps.h"

namespace test {
namespace {

using namespace RKGame;
using Ev = RewardedPropsEventType;

// Boots the floor for each test and clears the log, so that a search for a message finds only what
// the test itself caused. Props are spawned by hand and their triggers called directly, without
// waiting for physics.
class PropsTest : public PropsWorld {
protected:
    void SetUp() override {
        PropsWorld::SetUp();
        BootWorld();
        logs->Clear();
    }
    static int Diamonds() { return User().Diamond(); }
    // Coins are held as item 1, while diamonds are a balance of the user.
    static int Coins() { return Items().ItemCount(1); }
    /// A stranger walking into a prop: only the boss counts.
    eng::Collider& Stranger() {
        // A plain object with a collider but no unit and no Player tag, so the prop has nothing by
        // which to take it for the boss.
        auto* go = eng::GameObject::Create("Stranger");
        return *go->AddComponent<eng::BoxCollider>();
    }
};

TEST_F(PropsTest, OnlyTheBossOpensAnOfferAndEachPropItsOwnDialog) {
    struct Case {
        int prop;
        int form;
    };
    for (Case c : {Case{propIds::Cash, 10011}, Case{propIds::AdDiamonds, 10013}}) {
        SCOPED_TRACE(c.prop);
        auto* prop = Spawn<RewardPropsItem>(c.prop, {3, 0, 3});
        ASSERT_NE(prop, nullptr);
        // The stranger goes first: if the boss had already opened the dialog, this check could not
        // tell who did it.
        prop->TriggerEnter(Stranger());
        Advance(0.2f);
        EXPECT_FALSE(IsOpen(c.form));
        prop->TriggerEnter(BossCollider());
        Advance(0.2f);
        EXPECT_TRUE(IsOpen(c.form));
        RKGame::UIComponentExtend::CloseUIForm(GameEntry::UI(), c.form);
        // Lets the closing finish before the next case opens its own dialog.
        Advance(0.6f);
        EXPECT_FALSE(IsOpen(c.form));
    }
}

TEST_F(PropsTest, ThePropsModelSpinsAndBobsWhileItStands) {
    auto* box = Spawn<BoxOfCash>(propIds::Cash);
    ASSERT_NE(box, nullptr);
    eng::Transform* model = box->item.get();
    ASSERT_NE(model, nullptr);
    const eng::Vector3 start = model->eulerAngles();
    Advance(0.5f);
    // The bobbing is checked as a height range and not as an exact value, so the test does not
    // depend on the phase it is in.
    EXPECT_GT(model->localPosition().y, 0.6f);
    EXPECT_LT(model->localPosition().y, 1.0f);
    EXPECT_NE(model->eulerAngles().y, start.y);
}

TEST_F(PropsTest, TheBoxOfCashPaysOnceWithTenCoinsFlyingAndTheAmountASecondLater) {
    auto* box = Spawn<BoxOfCash>(propIds::Cash, {2, 0, 2});
    ASSERT_NE(box, nullptr);
    const int before = Coins();
    box->OnRewarded(240);
    EXPECT_EQ(LiveUnits(propIds::Coin), 10);
    // The box is still on the floor and shrinking, so it has to remember by itself that it has
    // paid.
    box->OnRewarded(240);  // a second payout of the same box
    EXPECT_EQ(LiveUnits(propIds::Coin), 10);
    EXPECT_EQ(Tracked("coin_add_click").size(), 1u);

    // At 0.6 s the box is already gone but the amount has not come, so the payment cannot depend
    // on the box still standing.
    Advance(0.6f);
    EXPECT_EQ(LiveUnits(propIds::Cash), 0);  // shrunk away and back in its pool
    EXPECT_EQ(Coins(), before);
    // 1.2 s in all, past the one-second delay of the amount.
    Advance(0.6f);
    EXPECT_EQ(Coins(), before + 240);
    EXPECT_TRUE(Toasted(GameText::Format(GameText::CashReward, 240)));
    // A late second payment would show up in this extra time.
    Advance(2.0f);
    EXPECT_EQ(Coins(), before + 240);
}

TEST_F(PropsTest, ARewardArrivingAfterTheFloorWasClearedPaysNothing) {
    auto* box = Spawn<BoxOfCash>(propIds::Cash, {2, 0, 2});
    ASSERT_NE(box, nullptr);
    box->TriggerEnter(BossCollider());
    Advance(0.2f);
    auto* dialog = Form<UIBoxOfCash>(10011);
    ASSERT_NE(dialog, nullptr);
    // Kept in a local, so it can still be called after the level change has removed the dialog and
    // the box.
    std::function<void(int)> payout = dialog->RewardBlock();
    ASSERT_TRUE(payout);

    const int before = Coins();
    // Clears the floor between the offer and its reward, as when an ad ends after the player has
    // moved on.
    GM().EnterNewLevel(false);
    Advance(0.2f);
    payout(500);
    // Longer than the second an amount normally takes to arrive, so a payment that was merely
    // delayed would be caught.
    Advance(1.5f);
    EXPECT_EQ(Coins(), before);
    EXPECT_EQ(LiveUnits(propIds::Coin), 0);
}

TEST_F(PropsTest, TheAdBoxOfDiamondsPaysAndClosesOnceThenTheNextComesBesideTheCounter) {
    auto* box = Spawn<BoxOfDiamond>(propIds::AdDiamonds, {1, 0, 1});
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->needAds);
    // The show event comes from spawning the box, before anyone touches it.
    EXPECT_EQ(Tracked("diamond_add_show").size(), 1u);
    box->TriggerEnter(BossCollider());
    Advance(0.2f);
    auto* dialog = Form<UIBoxOfDiamond>(10013);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->CashToGet(), 30);

    const int before = Diamonds();
    // The first call pays. The three that follow, a repeated reward and two ways of closing, must
    // add neither diamonds nor events.
    dialog->OnRewarded();
    dialog->OnRewarded();  // the ad button's event heard twice
    dialog->OnAdClosed();
    dialog->OnClickClose();  // and the close button after
    EXPECT_EQ(LiveUnits(propIds::Diamond), 20);
    EXPECT_EQ(Tracked("diamond_add_click").size(), 1u);
    Advance(1.2f);
    EXPECT_EQ(Diamonds(), before + 30);
    EXPECT_FALSE(IsOpen(10013));
    EXPECT_EQ(LiveUnits(propIds::AdDiamonds), 0);
    // Closing the box starts the 300 s wait that brings the next one.
    ASSERT_TRUE(Active(Ev::BoxOfDiamondShowInterval));

    Advance(297.0f);  // 298.2 s since the box closed
    EXPECT_EQ(LiveUnits(propIds::AdDiamonds), 0);
    // 300.2 s in all, just over the wait, so the next box must now be there.
    Advance(2.0f);
    EXPECT_FALSE(Active(Ev::BoxOfDiamondShowInterval));
    ASSERT_EQ(LiveUnits(propIds::AdDiamonds), 1);
    ASSERT_FALSE(GM().SettlementClerks().empty());
    BoxOfDiamond* next = nullptr;
    // Keeps the last match, which is the only one because the live count above is 1. The reference
    // is tested before use, since the list may hold empty ones.
    for (const auto& u : GM().allElements())
        if (auto* b = u.get() ? u->GetComponent<BoxOfDiamond>() : nullptr; b && b->IsSpawned()) next = b;
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->needAds);
    EXPECT_EQ(next->transform()->parent(), GM().SettlementClerks().front()->transform());
    // The offset is measured in the counter's own space, so the box stands beside it wherever the
    // counter is.
    EXPECT_NEAR(eng::Vector3::Distance(next->transform()->localPosition(), {6, 0, 1}), 0.0f, 1e-4f);
    EXPECT_EQ(Diamonds(), before + 30);
}

TEST_F(PropsTest, RefusingTheDiamondsTakesTheBoxAwayAndStartsTheWait) {
    auto* box = Spawn<BoxOfDiamond>(propIds::AdDiamonds, {1, 0, 1});
    ASSERT_NE(box, nullptr);
    box->TriggerEnter(BossCollider());
    Advance(0.2f);
    auto* dialog = Form<UIBoxOfDiamond>(10013);
    ASSERT_NE(dialog, nullptr);
    const int before = Diamonds();
    // Closing without a reward still takes the box away and starts the same wait as a payout does.
    dialog->OnClickClose();
    Advance(1.5f);
    EXPECT_FALSE(IsOpen(10013));
    EXPECT_EQ(LiveUnits(propIds::AdDiamonds), 0);
    EXPECT_EQ(LiveUnits(propIds::Diamond), 0);
    EXPECT_EQ(Diamonds(), before);
    EXPECT_TRUE(Active(Ev::BoxOfDiamondShowInterval));
    // The wait runs from the refusal: 300 s less the 1.5 s just played leaves 298.5 s.
    EXPECT_NEAR(Props().Remaining(Ev::BoxOfDiamondShowInterval), 300.0f - 1.5f, 0.2f);
}

TEST_F(PropsTest, TheNextAdBoxNeedsACounterOnTheFloor) {
    for (const auto& c : GM().SettlementClerks())
        if (c) c->DoRecycle();
    Advance(0.1f);
    // A recycled counter may have left the list or remain as an empty reference; both mean that
    // there is no counter.
    ASSERT_TRUE(GM().SettlementClerks().empty() || !GM().SettlementClerks().front());
    BoxOfDiamond::CreateNextAdBox();
    EXPECT_EQ(LiveUnits(propIds::AdDiamonds), 0);
    // The missing counter is reported in the log and no box appears.
    EXPECT_TRUE(logs->Contains("no settlement counter"));
}

TEST_F(PropsTest, AFloorsFreeBoxPaysItsCountWithoutADialog) {
    struct Case {
        int level;
        bool skinGuide;
    };
    // Level 2 pays and play continues; level 3 also switches the game to the guide state and
    // stores the skin flag.
    for (Case c : {Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.level);
        // Level, flags and game state are reset before the spawn, because the second case would
        // otherwise inherit what the first one left.
        User().SetLevel(c.level);
        Setting()->SetBool(BoxOfDiamond::HasUnlockedSkin, false);
        Setting()->SetBool(BoxOfDiamond::HasBoxOfDiamondsInNewFloor, true);
        GM().SetGameState(GameState::Playing);
        auto* box = Spawn<BoxOfDiamond>(propIds::FreeDiamonds, {1, 0, 1});
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->needAds);
        // Overrides the count on the box, so the payout of 50 can be told from the ad box's 30.
        box->diamondCount = 50;
        const int before = Diamonds();
        box->TriggerEnter(BossCollider());
        Advance(0.2f);
        EXPECT_FALSE(IsOpen(10013));
        // The default is true, so the check passes only if false was really stored.
        EXPECT_FALSE(Setting()->GetBool(BoxOfDiamond::HasBoxOfDiamondsInNewFloor, true));
        EXPECT_EQ(Setting()->GetBool(BoxOfDiamond::HasUnlockedSkin, false), c.skinGuide);
        EXPECT_EQ(GM().gameState(), c.skinGuide ? GameState::Guide : GameState::Playing);
        Advance(1.2f);
        EXPECT_EQ(Diamonds(), before + 50);
        EXPECT_EQ(LiveUnits(propIds::FreeDiamonds), 0);
        // The timed wait belongs to the ad boxes; a free box must not start it.
        EXPECT_FALSE(Active(Ev::BoxOfDiamondShowInterval));
        // No main form here: the guide cannot show, and play goes on.
        EXPECT_EQ(GM().gameState(), GameState::Playing);
    }
}

TEST_F(PropsTest, TheEndlessStackPaysOnceAndOnlyWhileItStands) {
    auto* prop = Spawn<InfiniteStack>(propIds::Stack, {3, 0, 0});
    ASSERT_NE(prop, nullptr);
    prop->OnRewarded();
    // The second call comes while the prop is still shrinking and must leave a single event
    // behind.
    prop->OnRewarded();
    EXPECT_EQ(Tracked("unlimited_capacity_suc").size(), 1u);
    EXPECT_TRUE(Toasted(GameText::Get(GameText::InfiniteStackReward)));
    Advance(0.5f);
    EXPECT_EQ(LiveUnits(propIds::Stack), 0);
    // Gone: the boss walking where it stood opens nothing.
    prop->TriggerEnter(BossCollider());
    Advance(0.2f);
    EXPECT_FALSE(IsOpen(10010));
}

}  // namespace
}  // namespace test
