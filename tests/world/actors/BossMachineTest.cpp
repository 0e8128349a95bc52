// The boss's state machine under its request/poll protocol, steering and one step of movement, riding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BossFixture.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "world/PlayerBuffHelper.h"

namespace RKGame {
namespace {

// Each test starts with a freshly booted boss. A state request is only a bool stored in the
// machine's data under the state's name, so a test makes the request, runs a frame to let the
// current state poll it, and then compares the machine's own state with the control's cached one.
// The two may differ for as long as a request waits.
class BossMachineTest : public test::BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        BootBoss();
    }
    // Keeps what follows the last colon of a qualified name. Without a colon, rfind gives npos,
    // and npos + 1 wraps to 0, so the whole name is returned.
    static std::string Current() {
        const std::string full = control()->BossFsm()->CurrentStateName();
        return full.substr(full.rfind(':') + 1);
    }
    // A missing entry reads as false here, so tests that must know a request was consumed ask
    // HasData instead.
    static bool Pending(BossState s) { return control()->BossFsm()->GetData<bool>(BossStateName(s), false); }
    void Frame() { RunFrames(1, kDt); }
};

TEST_F(BossMachineTest, RequestsTakeEffectAtTheNextUpdateOfAStateThatPollsThem) {
    ASSERT_NE(control()->BossFsm(), nullptr);
    EXPECT_EQ(Current(), "BossIdleState");
    EXPECT_EQ(control()->GetBossState(), BossState::BossIdleState);

    control()->ChangeFsmState(BossState::BossMoveState);
    EXPECT_TRUE(Pending(BossState::BossMoveState));
    EXPECT_EQ(Current(), "BossIdleState");  // not before the machine's update
    Frame();
    EXPECT_EQ(Current(), "BossMoveState");
    EXPECT_FALSE(control()->BossFsm()->HasData("BossMoveState"));

    // A repeat of the cached request writes nothing.
    control()->ChangeFsmState(BossState::BossMoveState);
    EXPECT_FALSE(control()->BossFsm()->HasData("BossMoveState"));

    // Idle polls nothing for the lift: that request waits, and the cache tells the last request.
    control()->ChangeFsmState(BossState::BossIdleState);
    // Move polls for the idle request, so this frame brings the machine back to idle before the
    // lift is asked for.
    Frame();
    EXPECT_EQ(Current(), "BossIdleState");
    control()->ChangeFsmState(BossState::TakeLiftState);
    RunFrames(5, kDt);
    EXPECT_EQ(Current(), "BossIdleState");
    EXPECT_TRUE(Pending(BossState::TakeLiftState));
    // The cache moves on at the request itself, so here it disagrees with the state the machine is
    // really in.
    EXPECT_EQ(control()->GetBossState(), BossState::TakeLiftState);
}

// Both flags are set before any update. Idle answers the move request and still goes on to the
// transport one, so the later change wins and neither flag is left to fire in a later frame.
TEST_F(BossMachineTest, TwoPendingRequestsPolledByOneStateChangeTwiceInOneUpdate) {
    control()->ChangeFsmState(BossState::BossMoveState);
    control()->ChangeFsmState(BossState::BossTransportState);
    Frame();
    EXPECT_EQ(Current(), "BossTransportState");
    EXPECT_FALSE(control()->BossFsm()->HasData("BossMoveState"));
    EXPECT_FALSE(control()->BossFsm()->HasData("BossTransportState"));
}

TEST_F(BossMachineTest, SlapStateRefusesWalkingAndReturnsToIdleAfterItsTime) {
    control()->ChangeFsmState(BossState::HitWorkerState);
    // Enters the state directly instead of waiting for a poll; the request before it has already
    // set the cache to the slap.
    control()->BossFsm()->ChangeState<BossHitWorkerState>();
    boss()->SetVelocity({1, 0});
    EXPECT_EQ(control()->GetBossState(), BossState::HitWorkerState);
    // The steering must not leave a move flag behind, or it would be answered once the slap is
    // over.
    EXPECT_FALSE(Pending(BossState::BossMoveState));
    Frame();
    EXPECT_EQ(Current(), "BossHitWorkerState");
    // The cast drops a fraction of a frame, so two more frames make sure the whole duration has
    // passed.
    RunFrames(static_cast<int>(BossHitWorkerState::Duration / kDt) + 2, kDt);
    EXPECT_EQ(Current(), "BossIdleState");
    EXPECT_EQ(control()->GetBossState(), BossState::BossIdleState);
}

TEST_F(BossMachineTest, SteeringGivesFullSpeedAndOneStepMovesAFixedAmount) {
    // A direction is scaled to speed 35 whatever its length: {3, 4} has length 5 and becomes {21,
    // 28}. Yaw is measured from +z, hence atan2(x, y), which gives about 36.87 degrees for that
    // row.
    struct Case {
        eng::Vector2 input;
        eng::Vector2 velocity;  ///< expected
        float yaw;              ///< expected facing after the step; NAN: unchanged
        const char* state;
    };
    // The smallest positive float must count as no input, while 1e-30 must still give full speed,
    // although its square underflows to zero in a float.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{3, 4}, {21, 28}, std::atan2(3.f, 4.f) * eng::Mathf::Rad2Deg, "BossMoveState"},
        {{0.001f, 0}, {35, 0}, 90, "BossMoveState"},
        {{0, -200}, {0, -35}, 180, "BossMoveState"},
        {{-1e-30f, 0}, {-35, 0}, -90, "BossMoveState"},
        {{0, 0}, {0, 0}, NAN, "BossIdleState"},
        {{tiny, 0}, {0, 0}, NAN, "BossIdleState"},  // below any real joystick offset
        {{nan, 1}, {0, 0}, NAN, "BossIdleState"},   // not a direction at all
    };
    // The rate scales the step but not the velocity: 21 / 200 * 2 moves him 0.21 along x, while
    // velocity.x stays 21.
    boss()->speedRate = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input.x << "," << c.input.y);
        // 45 degrees matches none of the expected yaws, so a row that must leave the facing alone
        // can be told from one that turns him.
        boss()->transform()->set_localEulerAngles({0, 45, 0});
        boss()->SetVelocity(c.input);
        EXPECT_NEAR(boss()->velocity.x, c.velocity.x, 1e-4);
        EXPECT_NEAR(boss()->velocity.y, c.velocity.y, 1e-4);
        const eng::Vector3 before = boss()->transform()->position();
        boss()->Move();
        const eng::Vector3 step = boss()->transform()->position() - before;
        EXPECT_NEAR(step.x, c.velocity.x / 200 * 2, 1e-4);
        EXPECT_NEAR(step.z, c.velocity.y / 200 * 2, 1e-4);
        EXPECT_FLOAT_EQ(step.y, 0);
        const float yaw = boss()->transform()->localEulerAngles().y;
        const float expectedYaw = std::isnan(c.yaw) ? 45.f : c.yaw;
        // The remainder compares angles modulo a full turn, so 270 read back for an expected -90
        // counts as equal.
        EXPECT_NEAR(std::remainder(yaw - expectedYaw, 360.f), 0, 1e-2);
        // The step was made by hand above; this frame lets the machine poll the request
        // SetVelocity made. The first zero row follows rows that walk, so it tests a real change
        // back to idle.
        Frame();
        EXPECT_EQ(Current(), c.state);
    }
}

TEST_F(BossMachineTest, TheLevelDriverMovesTheBossOnlyInPlay) {
    // Outside play the velocity may be set, but the frames that follow must not move him.
    GM().SetGameState(GameState::Guide);
    boss()->SetVelocity({0, 1});
    const eng::Vector3 start = boss()->transform()->position();
    RunFrames(10, 0.02f);
    EXPECT_FLOAT_EQ(boss()->transform()->position().z, start.z);

    GM().SetGameState(GameState::Playing);
    boss()->SetVelocity({0, 1});
    RunFrames(10, 0.02f);
    const float moved = boss()->transform()->position().z - start.z;
    // A whole number of physics steps of 35 / 200 each, whatever the frame time.
    EXPECT_GT(moved, 0.17f);
    // The remainder is the distance to the nearest multiple of 0.175, so 1.75 gives 0. Standing
    // still would give 0 as well, which is why the check above asks for at least one step.
    EXPECT_NEAR(std::remainder(moved, 0.175f), 0, 1e-3);
}

TEST_F(BossMachineTest, RidingTakesTheMachineAndTheJoystickOnlyDrivesTheVehicle) {
    // Seating is immediate: parent, physics flags and dust are checked before any frame runs. Only
    // the machine's state waits for the next update.
    User().UseTransportation(1);
    Transportation* vehicle = boss()->curTransportation();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(GM().GetBossTransform(), vehicle->transform());
    EXPECT_EQ(boss()->transform()->parent(), vehicle->mountPoint.get());
    EXPECT_TRUE(boss()->selfRigidbody->isKinematic());
    EXPECT_TRUE(boss()->selfCollider->isTrigger());
    EXPECT_FALSE(boss()->dustEffect->activeSelf());
    Frame();
    EXPECT_EQ(Current(), "BossTransportState");

    boss()->SetVelocity({0, 5});
    // On foot this steering would request the move state; while riding the cached state has to
    // stay on transport.
    EXPECT_EQ(control()->GetBossState(), BossState::BossTransportState);
    // Enough frames for the blend into the move clip to end, so a transition seen below could only
    // come from the second SetVelocity.
    RunFrames(20, kDt);
    EXPECT_EQ(vehicle->animator->GetCurrentAnimatorStateInfo(0).name, "Move");
    boss()->SetVelocity({1, 5});  // moving on does not blend into the same clip again
    EXPECT_FALSE(vehicle->animator->IsInTransition(0));
    const eng::Vector3 before = vehicle->transform()->position();
    const eng::Vector3 bossBefore = boss()->transform()->position();
    boss()->Move();
    const eng::Vector2 v = boss()->velocity;
    // The chosen vehicle's speed buff applies.
    const float k = RKGame::PlayerBuffHelper::GetBuffValueType(RKGame::PlayerBuffType::Speed) / 200;
    EXPECT_NEAR(vehicle->transform()->position().x - before.x, v.x * k, 1e-4);
    EXPECT_NEAR(vehicle->transform()->position().z - before.z, v.y * k, 1e-4);
    // The boss hangs under the vehicle's mount point and is carried along. Moving him as well
    // would count the step twice.
    EXPECT_NEAR(boss()->transform()->position().z - bossBefore.z, v.y * k, 1e-4);
    // For {1, 5} the angle is about 11.3 degrees, already within 0 to 360, so no wrapping is
    // needed.
    EXPECT_NEAR(vehicle->transform()->eulerAngles().y, std::atan2(v.x, v.y) * eng::Mathf::Rad2Deg, 1e-2);
    boss()->SetVelocity({0, 0});
    Frame();
    // A released joystick stops the vehicle but does not request idle, which would end the riding
    // state.
    EXPECT_EQ(Current(), "BossTransportState");

    // Choosing a vehicle again seats the boss on a new one; he keeps riding.
    GM().ChangeTransportation();
    ASSERT_NE(boss()->curTransportation(), nullptr);
    EXPECT_EQ(boss()->transform()->parent(), boss()->curTransportation()->mountPoint.get());
    RunFrames(3, kDt);
    EXPECT_EQ(Current(), "BossTransportState");

    // Getting off undoes each change made by mounting, again at once, and puts him back at floor
    // height; the machine follows in the next frame.
    User().UseTransportation(0);
    EXPECT_EQ(boss()->curTransportation(), nullptr);
    EXPECT_EQ(boss()->transform()->parent(), nullptr);
    EXPECT_FLOAT_EQ(boss()->transform()->position().y, 0);
    EXPECT_FALSE(boss()->selfRigidbody->isKinematic());
    EXPECT_FALSE(boss()->selfCollider->isTrigger());
    EXPECT_TRUE(boss()->dustEffect->activeSelf());
    Frame();
    EXPECT_EQ(Current(), "BossIdleState");
}

TEST_F(BossMachineTest, ARespawnedBossRequestsIdleAndKeepsItsMachine) {
    gf::Fsm<Boss>* machine = control()->BossFsm();
    control()->ChangeFsmState(BossState::BossMoveState);
    Frame();
    ASSERT_EQ(Current(), "BossMoveState");
    // Recycled and handed out again from the same pool: the same instance, the same machine.
    GM().InitPlayer();
    ASSERT_NE(boss(), nullptr);
    EXPECT_EQ(control()->BossFsm(), machine);
    // The machine survives the respawn still in its move state, so without an idle request it
    // would go on walking here.
    Frame();
    EXPECT_EQ(Current(), "BossIdleState");
}

}  // namespace
}  // namespace RKGame
