/*
 * Follows the exit lift of a floor from locked to paid, and the notice shown when there is no
 * further floor. Layout and level rows are set before the floor starts, because the lift takes its
 * price and conditions from them. A test then steps the boss on, runs frames until the payment is
 * complete, and looks at the lift's own flags, the saved user data and the tracked events. The
 * locked state, the payment and the ride each take game time, so the checks come after a matching
 * Advance or RunUntil.
 */
#include <gtest/gtest.h>

#include "engine/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "shell/Constant.h"
#include "world/PadFixture.h"

namespace test {
namespace {

using namespace RKGame;

class LiftTest : public Pads {
protected:
    // These helpers count a part that is not wired as not shown, so an EXPECT_TRUE on them also
    // proves the wiring.
    static bool Shown(const eng::Ref<eng::Transform>& t) { return t && t->gameObject()->activeSelf(); }
    static bool ColliderOn(const Lift& lift) { return lift.liftCollider && lift.liftCollider->enabled(); }
    static bool LabelShown(const Lift& lift) { return lift.countUI && lift.countUI->gameObject()->activeSelf(); }
    Lift& StartedLift() {
        StartFloor();
        RunFrames(2, kDt);
        Lift* lift = ExitLift();
        EXPECT_NE(lift, nullptr);
        return *lift;
    }
    // Hands out 50 coins more than the price so that the payment cannot stall, then waits at most
    // 400 steps. A failed ASSERT leaves only this helper, not the test that called it.
    void PayLift(Lift& lift) {
        Coins(lift.price + 50);
        StepOn(lift);
        RunUntil([&] { return lift.isEnough; }, 400, kDt);
        ASSERT_TRUE(lift.isEnough);
    }
};

TEST_F(LiftTest, ALockedLiftOpensOnceItsRequiredPadIsUnlocked) {
    Lift& lift = StartedLift();
    EXPECT_TRUE(lift.isLocking);
    EXPECT_TRUE(Shown(lift.lockIcon));
    EXPECT_FALSE(LabelShown(lift));
    EXPECT_FALSE(ColliderOn(lift));
    EXPECT_TRUE(lift.listening());
    EXPECT_EQ(lift.price, 30);
    // The hidden label already holds the price, so nothing has to be filled in when the lock goes.
    EXPECT_EQ(lift.countUI->shown(), "30");
    // The price shows with the lock all the same.
    ASSERT_NE(lift.lockedCountUI.get(), nullptr);
    EXPECT_TRUE(lift.lockedCountUI->gameObject()->activeInHierarchy());
    EXPECT_EQ(lift.lockedCountUI->shown(), "30");

    Coins(100);
    PriceFloor* pad = PadOf(101);
    ASSERT_NE(pad, nullptr);
    pad->TriggerEnter(BossCollider());
    RunUntil([&] { return pad->isEnough; }, 400, kDt);
    Advance(1.0f);  // the pad's buildings come and event 215 with them
    // Unlocking has two stages: the flag and the listener change at once, while the collider waits
    // for the animation. A lift that is no longer locking may therefore not take coins yet.
    EXPECT_FALSE(lift.isLocking);
    EXPECT_FALSE(lift.listening());
    EXPECT_TRUE(LabelShown(lift));
    EXPECT_FALSE(ColliderOn(lift));  // not before the lock has shrunk and the label grown
    Advance(2.2f);
    EXPECT_TRUE(ColliderOn(lift));
    EXPECT_FALSE(Shown(lift.lockIcon));
    EXPECT_FALSE(lift.lockedCountUI->gameObject()->activeInHierarchy());
    EXPECT_NEAR(lift.countUI->transform()->localScale().x, 0.8f, 1e-3f);
}

TEST_F(LiftTest, ALiftWithoutConditionsIsOpenFromTheStart) {
    WriteLayout(R"("SuccessItemCount": 30, "LiftUnlockCondition": [])");
    Lift& lift = StartedLift();
    EXPECT_FALSE(lift.isLocking);
    EXPECT_FALSE(lift.listening());
    EXPECT_TRUE(ColliderOn(lift));
    EXPECT_TRUE(LabelShown(lift));
    EXPECT_FALSE(Shown(lift.lockIcon));
    EXPECT_TRUE(Shown(lift.UpDownBox));
    EXPECT_FALSE(Shown(lift.ComingSoonBox));
}

TEST_F(LiftTest, PayingInFullRidesUpOneFloorOnlyHoweverTheBossComesAndGoes) {
    WriteLayout(R"("SuccessItemCount": 30, "LiftUnlockCondition": [])");
    Lift& lift = StartedLift();
    ASSERT_EQ(User().Level(), 1);
    PayLift(lift);
    EXPECT_EQ(User().LevelSuccessPaid(), 30);
    EXPECT_EQ(Tracked("game_settlement").size(), 1u);
    // The latch is what keeps a second entry from starting another settlement while the ride is
    // pending.
    EXPECT_TRUE(lift.successLatched());

    // Walking out and back in during the 0.8 s before the ride.
    lift.TriggerExit(BossCollider());
    lift.TriggerEnter(BossCollider());
    RunFrames(4, kDt);
    lift.TriggerExit(BossCollider());
    lift.TriggerEnter(BossCollider());
    RunFrames(12, kDt);
    EXPECT_EQ(GM().gameState(), GameState::Success);

    ASSERT_TRUE(RunUntil([] { return User().Level() == 2; }, 400, kDt));
    // Leaves ample time for a second ride to happen, so level 2 here means that there was just
    // one.
    Advance(8);
    EXPECT_EQ(User().Level(), 2);
    EXPECT_EQ(Tracked("game_settlement").size(), 1u);
    EXPECT_EQ(User().LevelSuccessPaid(), 0);  // the new floor's lift starts from nothing
}

TEST_F(LiftTest, APartlyPaidLiftKeepsItsAmount) {
    WriteLayout(R"("SuccessItemCount": 300, "LiftUnlockCondition": [])");
    Lift& lift = StartedLift();
    Coins(100);
    StepOn(lift);
    // With 100 coins against a price of 300 the lift cannot be completed; the boss steps off part
    // way, at 60 or more.
    RunUntil([&] { return lift.paid >= 60; }, 400, kDt);
    lift.TriggerExit(BossCollider());
    // Copied before the restart, so the last check compares the saved amount with a plain number
    // and not with the old lift.
    const int paid = lift.paid;
    EXPECT_EQ(User().LevelSuccessPaid(), paid);
    Advance(1);
    Restart();
    EXPECT_EQ(User().LevelSuccessPaid(), paid);
}

TEST_F(LiftTest, OnTheLastLevelThePaidLiftShowsComingSoonAndStaysSo) {
    // A single row makes level 1 the last one, so the paid lift has nowhere to go.
    levels = {"|1|12001"};
    WriteLayout(R"("SuccessItemCount": 30, "LiftUnlockCondition": [])");
    Lift& lift = StartedLift();
    PayLift(lift);
    Advance(1.5f);
    EXPECT_TRUE(Setting()->GetBool(Constant::Setting::HasUnlockedLiftInTheLastLevel));
    EXPECT_EQ(User().Level(), 1);
    EXPECT_NE(GM().gameState(), GameState::Success);
    // Run twice, after the payment and after a fresh Init, since the saved setting must lead to
    // the same look as the payment did.
    auto look = [&] {
        EXPECT_FALSE(ColliderOn(lift));
        EXPECT_FALSE(LabelShown(lift));
        EXPECT_FALSE(Shown(lift.UpDownBox));
        EXPECT_TRUE(Shown(lift.ComingSoonBox));
        EXPECT_TRUE(lift.comingSoonCollider && lift.comingSoonCollider->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(lift.liftFrameMat->color().a, 1.0f);
    };
    look();
    Advance(5);
    EXPECT_EQ(User().Level(), 1);

    lift.Init();  // as on the next start with the same level table
    look();
}

TEST_F(LiftTest, TheComingSoonNoticeShowsAtMostOnceEverySixSeconds) {
    StartFloor();
    auto& trigger = *eng::GameObject::Create("Soon")->AddComponent<ComingSoonCollider>();
    struct Case {
        int64_t at;
        bool shown;
    };
    const int64_t t0 = 1'700'000'000'000;
    // The gap must be more than 6000 ms: 6000 is refused and 6001 admitted. The next window counts
    // from that admitted call, so 12001 is again exactly 6000 later and refused. Refused calls do
    // not push the window on, or the one at 6000 would block 6001.
    for (const Case& c : {Case{t0, true}, Case{t0 + 1, false}, Case{t0 + 6000, false}, Case{t0 + 6001, true},
                          Case{t0 + 12001, false}, Case{t0 + 12002, true}}) {
        SCOPED_TRACE(c.at - t0);
        EXPECT_EQ(trigger.Admit(c.at), c.shown);
    }
}

TEST_F(LiftTest, TheNoticeFadesInStaysAndGoesBackToItsPool) {
    StartFloor();
    auto* notice = RKGame::PrefabPoolManager::Instance()->Spawn<ComingSoonUI>(NoticeAsset);
    ASSERT_NE(notice, nullptr);
    auto* group = notice->GetComponent<eng::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    Advance(1.0f);
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_TRUE(notice->IsSpawned());
    Advance(2.0f);
    // Back in the pool the notice still exists and can be read. Its alpha must be 0 again, or the
    // next spawn would start fully visible.
    EXPECT_FALSE(notice->IsSpawned());
    EXPECT_FLOAT_EQ(group->alpha(), 0);
}

}  // namespace
}  // namespace test
