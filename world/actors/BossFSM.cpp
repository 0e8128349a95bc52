/*
 * Holds the controller that turns requests about the boss into state changes, animations and
 * suitcase updates. ChangeFsmState does not switch the machine itself: it records the wanted state
 * and leaves a flag in the machine's data, which the running state picks up in its OnUpdate.
 * Separate from these exclusive states are the BossSpState bits, which can be on together and
 * drive the upper body and the suitcase. OnInit creates the machine, Onspawn starts it or asks it
 * to return to idle, and OnDestroy removes it.
 */
#include "world/actors/BossFSM.h"

#include "world/actors/BossAccessories.h"
#include "world/actors/CarryItemHelper.h"
#include "world/actors/CarryProgressBar.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "world/Building.h"
#include "world/EffectBase.h"
#include "world/GameManager.h"
#include "world/UnitCreator.h"
#include "world/Worker.h"

namespace RKGame {

// These strings are also the data keys for state requests, so each state needs its own. A value
// outside the enum gives an empty string.
const char* BossStateName(BossState s) {
    switch (s) {
        case BossState::BossIdleState: return "BossIdleState";
        case BossState::BossMoveState: return "BossMoveState";
        case BossState::TakeLiftState: return "TakeLiftState";
        case BossState::HitWorkerState: return "HitWorkerState";
        case BossState::BossTransportState: return "BossTransportState";
    }
    return "";
}

void BossContorl::Reflect(eng::Reflector<BossContorl>& r) {
    r.Field("bossAniamtor", &BossContorl::bossAniamtor);
    r.Field("suitcase", &BossContorl::suitcase);
    r.Field("transfLiftPoint", &BossContorl::transfLiftPoint);
}

// Finds the machine by name on each call instead of keeping a pointer. An empty name means that
// none was created or that it has been destroyed.
gf::Fsm<Boss>* BossContorl::BossFsm() const {
    if (fsmName_.empty()) return nullptr;
    gf::FsmComponent* fsms = GameEntry::Fsm();
    return fsms ? fsms->GetFsm<Boss>(fsmName_) : nullptr;
}

void BossContorl::OnInit(Boss& owner) {
    boss_ = eng::Ref<Boss>(&owner);
    // A repeated OnInit keeps the existing machine and does not create a second one.
    if (BossFsm()) return;
    // Slot and generation together: a name no other live controller has.
    InitFsm(std::string("BossFsm_").append(std::to_string(eng::Ref<BossContorl>(this).key())));
}

void BossContorl::InitFsm(const std::string& name) {
    gf::FsmComponent* fsms = GameEntry::Fsm();
    Boss* owner = boss_.get();
    if (!fsms || !owner) {
        GameLog("BossContorl").Error("no state machine component or owner; the boss has no machine");
        return;
    }
    // The name is stored only when creation succeeds; otherwise BossFsm keeps returning null and
    // requests do not reach a machine.
    if (fsms->CreateFsm<Boss, BossIdleState, BossHitWorkerState, BossTakeLiftState, BossMoveState, BossTransportState>(
            name, owner))
        fsmName_ = name;
}

void BossContorl::OnDestroy() {
    // The machine points at this boss; it must not outlive him.
    if (BossFsm())
        if (gf::FsmComponent* fsms = GameEntry::Fsm()) fsms->DestroyFsm<Boss>(fsmName_);
    fsmName_.clear();
}

void BossContorl::Onspawn() {
    if (gf::Fsm<Boss>* fsm = BossFsm()) {
        // A machine that already runs cannot simply be started again, so a respawned boss is asked
        // back to idle by request.
        if (fsm->CurrentState())
            ChangeFsmState(BossState::BossIdleState);
        else
            fsm->Start<BossIdleState>();
    }
    SetCollectPoint(false);
}

// bossCurrentState changes at once, while the machine follows in a later update. A move request
// from idle sets the "BossMoveState" flag, and BossIdleState::OnUpdate then removes it and
// switches.
void BossContorl::ChangeFsmState(BossState s) {
    if (s == bossCurrentState) return;
    // Steering must not cut a slap short; BossHitWorkerState asks for idle itself when its time is
    // up.
    if (s == BossState::BossMoveState && bossCurrentState == BossState::HitWorkerState) return;
    bossCurrentState = s;
    if (gf::Fsm<Boss>* fsm = BossFsm()) fsm->SetData<bool>(BossStateName(s), true);
}

void BossContorl::OnFsmUpdateChangeAction(BossState s, const std::function<void()>& action) {
    gf::Fsm<Boss>* fsm = BossFsm();
    if (!fsm) return;
    const char* key = BossStateName(s);
    if (fsm->GetData<bool>(key, false)) {
        // The flag is removed before the action runs, so one request causes one change and is not
        // found again later.
        fsm->RemoveData(key);
        if (action) action();
    }
}

void BossContorl::SetSpState(BossSpState flag, bool on) {
    const int32_t mask = static_cast<int32_t>(flag);
    // An unchanged flag ends here, so adding a second item to the stack does not restart the pose.
    if (((BossSpStateNum & mask) != 0) == on) return;
    // The bits are stored before the effects below, because the suitcase asks for the carry flag
    // while it updates. Carrying and spending together give 2 | 8 = 10; clearing the carry bit
    // leaves 8.
    BossSpStateNum = on ? (BossSpStateNum | mask) : (BossSpStateNum & ~mask);
    switch (flag) {
        case BossSpState::CarryState:
            PlayAnimaUpBody(on, "Idle_getsomething");
            if (auto* s = suitcase.get()) s->SetSuitcaseCarryActive(on);
            SetCollectPoint(on);
            // Losing the stack also ends a payment in progress. The nested call takes the bits
            // from 8 to 0 and plays the end of the spend animation.
            if (!on && GetSpState(BossSpState::SpendState)) SetSpState(BossSpState::SpendState, false);
            break;
        case BossSpState::SpendState:
            if (auto* s = suitcase.get()) s->PlaySpendAnima(on, GetSpState(BossSpState::CarryState));
            break;
        case BossSpState::CollectState: break;
    }
}

// While he carries, the point sits one unit above the controller's origin; otherwise it moves to
// the suitcase. Without a suitcase it stays at the carrying position.
void BossContorl::SetCollectPoint(bool isCarry) {
    Boss* b = boss_.get();
    eng::Transform* point = b ? b->collectPoint.get() : nullptr;
    if (!point) return;
    eng::Transform* parent = transform();
    eng::Vector3 local{0, 1, 0};
    if (!isCarry) {
        if (auto* s = suitcase.get()) {
            parent = s->transform();
            local = {-0.364f, -0.01f, -0.043f};
        }
    }
    point->SetParent(parent, false);
    point->set_localPosition(local);
}

void BossContorl::PlayAnimaNormal(const std::string& name) {
    if (auto* a = bossAniamtor.get()) a->CrossFade(name, 0.1f, 0);
}

void BossContorl::PlayAnimaUpBody(bool isPlay, const std::string& name) {
    if (auto* a = bossAniamtor.get()) {
        // Layer 1 holds the upper body animation, so an animator with a single layer has nothing
        // to play it on.
        if (a->layerCount() < 2) return;
        a->CrossFade(isPlay ? name : std::string("None"), 0.1f, 1);
    }
}

namespace {
// Matches the ids that have their own seat offset in GetBossLocalPos. It reads the boss's current
// vehicle, so that has to be set before the pose can take effect.
bool RidesIronMan(const Boss* b) {
    const Transportation* v = b ? b->curTransportation() : nullptr;
    return v && (v->Id() == 5 || v->Id() == 6);
}
}  // namespace

// The pose is the same as when idle, since only the vehicle's own animation shows movement. Riders
// of other vehicles keep the animation they have.
void BossContorl::PlayTransportationMoveAnima() {
    if (RidesIronMan(boss_.get())) PlayAnimaNormal("Idle_IronMan");
}

void BossContorl::PlayTransportationIdleAnima() {
    if (RidesIronMan(boss_.get())) PlayAnimaNormal("Idle_IronMan");
}

void BossContorl::FreshBossTransportAnima() {
    eng::Ref<BossContorl> self(this);
    // The controller may be gone after 0.05 seconds, so the callback checks its reference first.
    // The choice between chair and other vehicles is also made then, not at the time of the call.
    eng::Timers::Once(this, 0.05f, [self] {
        BossContorl* c = self.get();
        if (!c) return;
        eng::Transform* lift = c->transfLiftPoint.get();
        if (Boss::IsBossOnChair()) {
            c->PlayAnimaNormal("Idle_BossChair");
            if (lift) lift->set_localPosition({0, 0.22f, 0.42f});
        } else {
            c->PlayTransportationIdleAnima();
            if (lift) lift->set_localPosition({0, 0.9f, 0.51f});
        }
        // Ends the spend animation and settles whether the suitcase shows, as the chair hides it.
        // The arms stay up if he carries a stack.
        if (auto* s = c->suitcase.get()) s->PlaySpendAnima(false, c->GetSpState(BossSpState::CarryState));
    });
}

void BossContorl::PlayCollectMoneyAnim() {
    if (auto* s = suitcase.get()) s->PlayCollectAnima();
}

void BossContorl::OnCheckHitWorker(Worker& worker) {
    Boss* b = boss_.get();
    if (!b) return;
    const eng::Vector3 from = b->transform()->position();
    const eng::Vector3 at = worker.transform()->position();
    const eng::Vector3 d = (at - from).normalized();
    // A negative dot product with the boss's right vector means the worker is on his left. With
    // right (1, 0, 0) and direction (-1, 0, 0) it is -1, so left; a worker straight ahead gives 0
    // and counts as right.
    const bool left = eng::Vector3::Dot(b->transform()->right(), d) < 0;
    // Trigger contact repeats while the two overlap, so nothing is spawned unless the worker
    // accepts the hit.
    if (!worker.HitWorker(left)) return;
    SlapHand* hand = nullptr;
    if (GameManager* gm = GameManager::Instance())
        hand = dynamic_cast<SlapHand*>(gm->CreatClapHand(at + eng::Vector3{0.58f, 1.08f, -0.892f}, {0, 145, 0}));
    // The position is copied into the callback, so the effect appears where the worker was hit and
    // does not need him to exist 0.3 seconds later.
    eng::Timers::Once(this, 0.3f, [at] {
        if (EffectBase* fx = UnitCreator::Instance().CreateEffect(SlapEffect, nullptr))
            fx->transform()->set_position(at + eng::Vector3{0, 1.61f, 0});
    });
    // The hand alternates with each accepted slap, left on even counts, and does not depend on
    // which side the worker is.
    if (hand) hand->PlaySlapAnima(slapWorkerCount % 2 == 0);
    ++slapWorkerCount;
}

// ---- states

namespace {
BossContorl* ControlOf(gf::Fsm<Boss>& fsm) {
    Boss* b = fsm.Owner();
    return b ? b->Controller() : nullptr;
}
template <class S>
std::function<void()> ChangeTo(gf::Fsm<Boss>& fsm) {
    // Holds the machine by reference, which is fine because OnFsmUpdateChangeAction runs the
    // action before it returns. It must not be stored for later.
    return [&fsm] { fsm.ChangeState<S>(); };
}
}  // namespace

void BossIdleState::OnEnter(gf::Fsm<Boss>& fsm) {
    if (auto* c = ControlOf(fsm)) c->PlayAnimaNormal("Idle");
}
void BossIdleState::OnUpdate(gf::Fsm<Boss>& fsm, float elapse, float realElapse) {
    gf::FsmState<Boss>::OnUpdate(fsm, elapse, realElapse);
    BossContorl* c = ControlOf(fsm);
    if (!c) return;
    // Walking and riding both start from idle; the move, slap and transport states look only for
    // the idle request.
    c->OnFsmUpdateChangeAction(BossState::BossMoveState, ChangeTo<BossMoveState>(fsm));
    c->OnFsmUpdateChangeAction(BossState::BossTransportState, ChangeTo<BossTransportState>(fsm));
}

void BossMoveState::OnEnter(gf::Fsm<Boss>& fsm) {
    if (auto* c = ControlOf(fsm)) c->PlayAnimaNormal("Run");
}
void BossMoveState::OnUpdate(gf::Fsm<Boss>& fsm, float elapse, float realElapse) {
    gf::FsmState<Boss>::OnUpdate(fsm, elapse, realElapse);
    if (BossContorl* c = ControlOf(fsm))
        c->OnFsmUpdateChangeAction(BossState::BossIdleState, ChangeTo<BossIdleState>(fsm));
}

void BossHitWorkerState::OnUpdate(gf::Fsm<Boss>& fsm, float elapse, float realElapse) {
    gf::FsmState<Boss>::OnUpdate(fsm, elapse, realElapse);
    BossContorl* c = ControlOf(fsm);
    if (!c) return;
    // The request made here is consumed by the next line, so the slap ends in this same update.
    if (fsm.CurrentStateTime() >= Duration) c->ChangeFsmState(BossState::BossIdleState);
    c->OnFsmUpdateChangeAction(BossState::BossIdleState, ChangeTo<BossIdleState>(fsm));
}

// The idle request that ends the ride comes from SetCurTransportation(nullptr) or a respawn;
// steering sends none while he rides.
void BossTransportState::OnUpdate(gf::Fsm<Boss>& fsm, float elapse, float realElapse) {
    gf::FsmState<Boss>::OnUpdate(fsm, elapse, realElapse);
    if (BossContorl* c = ControlOf(fsm))
        c->OnFsmUpdateChangeAction(BossState::BossIdleState, ChangeTo<BossIdleState>(fsm));
}

}  // namespace RKGame
