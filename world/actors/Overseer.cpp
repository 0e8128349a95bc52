/*
 * Sends an overseer on timed laps past the conveyor belts to slap sleeping workers, then walks it
 * back to its pad. A state change is a request: ChangeFsmState records the state and stores a flag
 * in the machine, and the running state's OnUpdate polls the flag and makes the switch.
 * InitOverseer must run before OverseerLaunch, as it starts the machine and records the pad
 * position. A launch builds NavPath, and the Move and Judge states use up its points until the lap
 * ends. The fill tween is the patrol's clock, and its end is read only between laps.
 */
#include "world/actors/Overseer.h"

#include <cmath>

#include "world/actors/BossAccessories.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"
#include "world/CameraSetting.h"
#include "world/EffectBase.h"
#include "world/GameManager.h"
#include "world/UnitCreator.h"
#include "world/Worker.h"

namespace RKGame {

// The name doubles as the machine's data key for a request to enter that state, so no two states
// may share one.
const char* OverseerStateName(OverseerState s) {
    switch (s) {
        case OverseerState::OverseerNone: return "OverseerNone";
        case OverseerState::OverseerWait: return "OverseerWait";
        case OverseerState::OverseerMove: return "OverseerMove";
        case OverseerState::OverseerJudge: return "OverseerJudge";
        case OverseerState::OverseerBack: return "OverseerBack";
        case OverseerState::OverseerShout: return "OverseerShout";
    }
    return "OverseerNone";
}

NavPointInfo::NavPointInfo(eng::Vector3 pos_, ConveyorBelt* belt, bool shout)
    : pos(pos_), conveyorBelt(belt), isShout(shout) {}

namespace {

template <class S>
std::function<void()> ChangeTo(gf::Fsm<Overseer>& fsm) {
    return [&fsm] { fsm.template ChangeState<S>(); };
}

// Distance in the ground plane. Height is left out so that it can't spoil an arrival test: (0, 0,
// 0) and (3, 9, 4) are 5 apart.
float Flat(eng::Vector3 a, eng::Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Gives the states null for an owner that is missing or not spawned, so their updates do nothing
// for it.
Overseer* OwnerOf(gf::Fsm<Overseer>& fsm) {
    Overseer* o = fsm.Owner();
    return o && o->IsSpawned() ? o : nullptr;
}

}  // namespace

void Overseer::Reflect(eng::Reflector<Overseer>& r) {
    r.Field("animator", &Overseer::animator)
        .Field("shoutEffect", &Overseer::shoutEffect)
        .Field("FillMeshRender", &Overseer::FillMeshRender)
        .Field("LookAtCameraTransf", &Overseer::LookAtCameraTransf)
        .Field("CueBgObj", &Overseer::CueBgObj);
}

// ---- pooled life

void Overseer::OnInit(PrefabPoolManager& ppm) {
    TUnit::OnInit(ppm);
    agent_ = GetComponent<eng::NavMeshAgent>();
    if (auto* a = agent_.get()) a->set_speed(AgentSpeed);
    if (auto* r = FillMeshRender.get()) fillMaterial = r->material();
}

void Overseer::OnSpawn(PrefabPoolManager& ppm) {
    TUnit::OnSpawn(ppm);
    PlayAnimaNormal("Idle");
    KillAllTimer();
    HideSelfFillObj();
}

void Overseer::OnDeSpawn(PrefabPoolManager& ppm) {
    TUnit::OnDeSpawn(ppm);
    // This runs while the machine still exists, and it tells the launcher that a running patrol is
    // over. KillAllTimer then cancels the slap and move-on timers, whose callbacks use this
    // overseer directly.
    BackArriveStop();
    DestroyMachine();
    KillAllTimer();
    NavPath.clear();
}

void Overseer::OnDestroy() {
    KillAllTimer();
    DestroyMachine();
    TUnit::OnDestroy();
}

void Overseer::OnUpdate(float delta) {
    TUnit::OnUpdate(delta);
    if (auto* look = LookAtCameraTransf.get()) look->Refresh();
}

// ---- the machine and its request/poll protocol

gf::Fsm<Overseer>* Overseer::OverseerFsm() const {
    if (fsmName_.empty()) return nullptr;
    gf::FsmComponent* fsms = GameEntry::Fsm();
    return fsms ? fsms->GetFsm<Overseer>(fsmName_) : nullptr;
}

// Clearing the name makes OverseerFsm return null from here on, so a second call, as from
// OnDestroy after OnDeSpawn, has nothing left to destroy.
void Overseer::DestroyMachine() {
    if (OverseerFsm())
        if (gf::FsmComponent* fsms = GameEntry::Fsm()) fsms->DestroyFsm<Overseer>(fsmName_);
    fsmName_.clear();
}

void Overseer::InitOverseer() {
    gf::Fsm<Overseer>* fsm = OverseerFsm();
    if (!fsm || fsm->IsDestroyed()) {
        // The instance id keeps the machines of several overseers apart, since they are looked up
        // by name.
        InitFsm(std::string("OverseerFsm_").append(std::to_string(gameObject()->instanceId())));
        fsm = OverseerFsm();
    }
    // A new machine has no current state and needs Start, because ChangeFsmState only stores a
    // flag for a running state to poll. Wait doesn't poll its own flag, so a Wait request stored
    // here stays until Judge or Back reads it.
    const bool started = fsm && fsm->CurrentState();
    ChangeFsmState(OverseerState::OverseerWait);
    if (fsm && !started) fsm->Start<OverseerWait>();
    SetAgentEnabled(false);
    transform()->set_localRotation(eng::Quaternion::identity());
    // The world position that the walk back aims for. The agent is off while the transform is set
    // by hand.
    OverseerInitPos = transform()->position();
    SetAgentEnabled(true);
}

void Overseer::InitFsm(const std::string& fsmName) {
    gf::FsmComponent* fsms = GameEntry::Fsm();
    if (!fsms) {
        GameLog("Overseer").Error("no state machine service");
        return;
    }
    if (fsms->CreateFsm<Overseer, OverseerNone, OverseerMove, OverseerJudge, OverseerBack, OverseerWait, OverseerShout>(
            fsmName, this))
        fsmName_ = fsmName;
}

void Overseer::ChangeFsmState(OverseerState s) {
    // The recorded state changes at once, while the machine follows when its running state polls
    // the flag. Asking again for the recorded state stores nothing.
    if (s == overseerCurrentState) return;
    overseerCurrentState = s;
    if (gf::Fsm<Overseer>* fsm = OverseerFsm()) fsm->SetData<bool>(OverseerStateName(s), true);
}

void Overseer::OnFsmUpdateChangeAction(OverseerState s, const std::function<void()>& action) {
    gf::Fsm<Overseer>* fsm = OverseerFsm();
    if (!fsm) return;
    const char* key = OverseerStateName(s);
    if (fsm->GetData<bool>(key, false)) {
        // Removed before the action runs, because the action enters another state whose OnEnter
        // may store requests of its own.
        fsm->RemoveData(key);
        if (action) action();
    }
}

// ---- patrol

void Overseer::OverseerLaunch(float time, std::function<void()> actionAdShow) {
    isTimeUp = false;
    // The patrol flag and the callback must be set before StartSearchPath: when no belt qualifies,
    // the patrol can end and run the callback inside this very call.
    onPatrol_ = true;
    ActionPlatformAdShow = std::move(actionAdShow);
    SetAgentEnabled(true);
    if (auto* r = FillMeshRender.get()) r->gameObject()->SetActive(true);
    if (auto* cue = CueBgObj.get()) cue->SetActive(false);
    fillTween_.Kill();
    SetFill(0);
    SpawnRef<Overseer> life(this);
    auto done = [life] {
        if (Overseer* o = life.get()) o->isTimeUp = true;
    };
    // Without a fill material an empty tween of the same length keeps the clock, so the patrol
    // still ends. The SpawnRef in the callback keeps a late end from marking a later life of this
    // pooled object.
    if (fillMaterial)
        fillTween_ =
            tween::MaterialFloat(fillMaterial, 1.0f, time, FillProperty).SetEase(tween::Ease::Linear).OnComplete(done);
    else
        fillTween_ = tween::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, time)
                         .SetEase(tween::Ease::Linear)
                         .OnComplete(done);
    fillTween_.SetTarget(this);
    StartSearchPath();
}

// One worker on the belt is enough, asleep or awake; sleep is tested only on arrival.
bool Overseer::Qualifies(const ConveyorBelt* belt) {
    if (!belt || !belt->IsSpawned() || !belt->gameObject()->activeInHierarchy()) return false;
    for (const auto& w : belt->Workers())
        if (w) return true;
    return false;
}

eng::Vector3 Overseer::GetBeltForwardPoint(const ConveyorBelt& belt) {
    const eng::Transform* t = belt.transform();
    return t->position() + t->forward() * 12.0f;
}

// For a belt at (10, 0, 0) with forward (0, 0, 1) and right (1, 0, 0), this gives (6, 0, 3), while
// the forward point is (10, 0, 12).
eng::Vector3 Overseer::GetBeltShoutPoint(const ConveyorBelt& belt) {
    const eng::Transform* t = belt.transform();
    return t->position() + t->forward() * 3.0f - t->right() * 4.0f;
}

// Builds one lap there and back. The first qualifying belt is skipped on the way out and visited
// last, so for belts A, B and C that all qualify the order is B, C, B, A, with three points each.
// The next lap then starts at B again, not at A twice.
std::vector<NavPointInfo> Overseer::PatrolPath(const std::vector<ConveyorBelt*>& belts) {
    std::vector<NavPointInfo> path;
    auto visit = [&path](ConveyorBelt* b) {
        path.emplace_back(GetBeltForwardPoint(*b), b, false);
        path.emplace_back(GetBeltShoutPoint(*b), b, true);
        path.emplace_back(GetBeltForwardPoint(*b), b, false);
    };
    int count = 0;
    for (ConveyorBelt* b : belts) {
        if (!Qualifies(b)) continue;
        if (count > 0) visit(b);
        ++count;
    }
    if (count == 0) return path;
    // A lone belt would get no outward leg, so the lap is two judging points on its side, the
    // shout point and one level with the belt's position.
    if (count == 1) {
        for (ConveyorBelt* b : belts) {
            if (!Qualifies(b)) continue;
            path.emplace_back(GetBeltShoutPoint(*b), b, true);
            path.emplace_back(b->transform()->position() - b->transform()->right() * 4.0f, b, true);
            break;
        }
        return path;
    }
    // Starts one before the end of the list, as the outward leg has just dealt with the last belt.
    for (int i = static_cast<int>(belts.size()) - 2; i >= 0; --i)
        if (Qualifies(belts[i])) visit(belts[i]);
    return path;
}

void Overseer::StartSearchPath() {
    NavPath.clear();
    std::vector<ConveyorBelt*> belts;
    if (GameManager* gm = GameManager::Instance())
        for (const auto& b : gm->ConveyorBelts()) belts.push_back(b.get());
    NavPath = PatrolPath(belts);
    if (NavPath.empty()) {
        HideSelfFillObj();
        // Nothing to walk: end the patrol on the pad so the pad can be used again.
        if (onPatrol_) {
            // On or near the pad there is no walk to make, so the patrol stops right here;
            // otherwise the Back state ends it on arrival.
            if (overseerCurrentState == OverseerState::OverseerWait ||
                Flat(transform()->position(), OverseerInitPos) < ArriveDistance) {
                BackArriveStop();
            } else {
                ChangeFsmState(OverseerState::OverseerBack);
                MoveTo(OverseerInitPos);
            }
        }
        return;
    }
    CheckNavNext(true);
}

void Overseer::CheckNavNext(bool isFirst) {
    if (!isFirst) {
        // A path that ran empty ends the lap as its last point does.
        if (NavPath.size() <= 1) {
            if (!isTimeUp) {
                StartSearchPath();
            } else {
                ChangeFsmState(OverseerState::OverseerBack);
                MoveTo(OverseerInitPos);
            }
            return;
        }
        NavPath.erase(NavPath.begin());
    }
    if (!NavPath.empty()) {
        MoveTo(NavPath.front().pos);
        ChangeFsmState(OverseerState::OverseerMove);
    }
}

// True means a slap has begun and delayTimer3 will continue the patrol; false means the caller
// must move on itself. One sleeper is enough, and the timing from here is turn done at 0.4 s, slap
// at 0.6 s, effect at 0.9 s and departure at 2 s.
bool Overseer::CheckSleepWorkerAndHit() {
    if (NavPath.empty()) return false;
    const NavPointInfo& point = NavPath.front();
    ConveyorBelt* belt = point.conveyorBelt.get();
    if (!belt || !point.isShout) return false;
    Worker* sleeper = nullptr;
    for (const auto& w : belt->Workers()) {
        Worker* worker = w.get();
        if (worker && worker->CurWorkerState() == WorkerState::Sleeping) {
            sleeper = worker;
            break;
        }
    }
    if (!sleeper) return false;

    SetAgentEnabled(false);
    const eng::Vector3 face = sleeper->transform()->eulerAngles() + eng::Vector3{0, 135, 0};
    SpawnRef<Overseer> life(this);
    tween::Rotate(transform(), face, TurnSeconds).SetTarget(this).OnComplete([life] {
        if (Overseer* o = life.get()) o->Shout();
    });
    // Copied because `point` refers into NavPath, which may be cleared before the slap.
    SpawnRef<ConveyorBelt> judged = point.conveyorBelt;
    delayTimer1.Cancel();
    delayTimer1 = Later(SlapDelay, [this, judged] { Slap(judged); });
    delayTimer3.Cancel();
    delayTimer3 = Later(JudgeSeconds, [this] {
        // The agent must be on again first, since MoveTo ignores a disabled one.
        SetAgentEnabled(true);
        CheckNavNext(false);
    });
    return true;
}

void Overseer::Slap(const SpawnRef<ConveyorBelt>& judged) {
    ConveyorBelt* belt = judged.get();
    effectTimers_.clear();
    if (!belt) return;
    GameManager* gm = GameManager::Instance();
    // Copy: waking a worker may change the belt's list.
    const std::vector<SpawnRef<Worker>> workers = belt->Workers();
    for (const auto& w : workers) {
        Worker* worker = w.get();
        // HitWorker decides for each worker on the belt, so one sleeper found on arrival can lead
        // to several slaps.
        if (!worker || !worker->HitWorker(true)) continue;
        const eng::Vector3 at = worker->transform()->position();
        auto* hand =
            gm ? dynamic_cast<SlapHand*>(gm->CreatClapHand(at + eng::Vector3{0.58f, 1.08f, -0.892f}, {0, 145, 0}))
               : nullptr;
        // Every woken worker gets its effect; the handle keeps the latest.
        delayTimer2 = Later(SlapEffectDelay, [at] {
            if (EffectBase* fx = UnitCreator::Instance().CreateEffect(SlapEffectId, nullptr))
                fx->transform()->set_position(at + eng::Vector3{0, 1.61f, 0});
        });
        // The count runs on across belts, so the hands keep alternating: 0 is left, 1 is not, 2 is
        // left again.
        const bool left = slapWorkerCount % 2 == 0;
        ++slapWorkerCount;
        if (hand) hand->PlaySlapAnima(left);
        // KillAllTimer needs these handles, as delayTimer2 alone would reach only the last effect.
        effectTimers_.push_back(delayTimer2);
    }
}

void Overseer::BackArriveStop() {
    SetAgentEnabled(false);
    ChangeFsmState(OverseerState::OverseerWait);
    PlayAnimaNormal("Idle");
    tween::KillAll(transform());
    if (IsSpawned()) {
        tween::LocalMove(transform(), {0, 0, 0}, BackSettleSeconds).SetTarget(this);
        tween::LocalRotate(transform(), {0, 0, 0}, BackSettleSeconds).SetTarget(this);
    }
    HideSelfFillObj();
    NavPath.clear();
    const bool wasOnPatrol = onPatrol_;
    // Cleared before the callback, so it runs once per launch and a launch made inside it keeps
    // its own flag.
    onPatrol_ = false;
    if (wasOnPatrol && ActionPlatformAdShow) {
        auto action = ActionPlatformAdShow;  // the action may launch again
        action();
    }
}

void Overseer::HideSelfFillObj() {
    // Killed first, or the tween would write over the zero. On patrol this also stops the clock,
    // so callers must not use it to tidy up mid-patrol.
    fillTween_.Kill();
    SetFill(0);
    if (auto* r = FillMeshRender.get()) r->gameObject()->SetActive(false);
    if (auto* cue = CueBgObj.get()) cue->SetActive(true);
}

void Overseer::KillAllTimer() {
    tween::KillAll(transform());
    fillTween_.Kill();
    delayTimer1.Cancel();
    delayTimer2.Cancel();
    delayTimer3.Cancel();
    for (auto& t : effectTimers_) t.Cancel();
    effectTimers_.clear();
}

void Overseer::SetFill(float value) {
    if (fillMaterial) fillMaterial->SetFloat(FillProperty, value);
}

float Overseer::FillPercentage() const { return fillMaterial ? fillMaterial->GetFloat(FillProperty) : 0.0f; }

void Overseer::PlayAnimaNormal(const std::string& name) {
    if (auto* a = animator.get()) a->CrossFadeInFixedTime(name, 0.1f);
}

void Overseer::Shout() {
    if (auto* fx = shoutEffect.get()) fx->Play();
}

void Overseer::SetAgentEnabled(bool on) {
    if (auto* a = agent_.get()) a->set_enabled(on);
}

void Overseer::MoveTo(eng::Vector3 target) {
    eng::NavMeshAgent* a = agent_.get();
    if (IsSpawned() && gameObject()->activeInHierarchy() && a && a->enabled()) a->SetDestination(target);
}

// Measures to the path's end, not to the point asked for, so a path that stops short still counts
// as arrived. No agent or no path counts too, which keeps the machine from waiting forever.
bool Overseer::HasArrived() const {
    eng::NavMeshAgent* a = agent_.get();
    if (!a) return true;
    return !a->hasPath() || Flat(a->pathEndPosition(), transform()->position()) < ArriveDistance;
}

// ---- states

void OverseerNone::OnUpdate(gf::Fsm<Overseer>& fsm, float, float) {
    if (Overseer* o = OwnerOf(fsm))
        o->OnFsmUpdateChangeAction(OverseerState::OverseerWait, ChangeTo<OverseerWait>(fsm));
}

void OverseerWait::OnUpdate(gf::Fsm<Overseer>& fsm, float, float) {
    Overseer* o = OwnerOf(fsm);
    if (!o) return;
    o->OnFsmUpdateChangeAction(OverseerState::OverseerMove, ChangeTo<OverseerMove>(fsm));
    // After a switch this state must stop polling, so that the remaining flags are left for the
    // state now running.
    if (fsm.CurrentState() != this) return;
    o->OnFsmUpdateChangeAction(OverseerState::OverseerJudge, ChangeTo<OverseerJudge>(fsm));
    if (fsm.CurrentState() != this) return;
    // A walk back asked for while waiting out a slap must still end on the pad.
    o->OnFsmUpdateChangeAction(OverseerState::OverseerBack, ChangeTo<OverseerBack>(fsm));
    if (fsm.CurrentState() != this) return;
    o->OnFsmUpdateChangeAction(OverseerState::OverseerNone, ChangeTo<OverseerNone>(fsm));
}

void OverseerMove::OnEnter(gf::Fsm<Overseer>& fsm) {
    if (Overseer* o = OwnerOf(fsm)) o->PlayAnimaNormal("Run");
}

void OverseerMove::OnUpdate(gf::Fsm<Overseer>& fsm, float, float) {
    Overseer* o = OwnerOf(fsm);
    if (!o) return;
    // The request is polled on the next line, so arrival enters Judge within the same update.
    if (o->HasArrived()) o->ChangeFsmState(OverseerState::OverseerJudge);
    o->OnFsmUpdateChangeAction(OverseerState::OverseerJudge, ChangeTo<OverseerJudge>(fsm));
    if (fsm.CurrentState() != this) return;
    o->OnFsmUpdateChangeAction(OverseerState::OverseerNone, ChangeTo<OverseerNone>(fsm));
}

void OverseerJudge::OnEnter(gf::Fsm<Overseer>& fsm) {
    Overseer* o = OwnerOf(fsm);
    // Points that are not for judging, or have no sleeper, are passed at once; after a slap the
    // timer calls CheckNavNext instead.
    if (o && !o->CheckSleepWorkerAndHit()) o->CheckNavNext(false);
}

void OverseerJudge::OnUpdate(gf::Fsm<Overseer>& fsm, float, float) {
    Overseer* o = OwnerOf(fsm);
    if (!o) return;
    // Wait is polled first, so a stored Wait request moves the machine there even during a slap,
    // and Wait then picks up the Move or Back request that follows.
    o->OnFsmUpdateChangeAction(OverseerState::OverseerWait, ChangeTo<OverseerWait>(fsm));
    if (fsm.CurrentState() != this) return;
    o->OnFsmUpdateChangeAction(OverseerState::OverseerMove, ChangeTo<OverseerMove>(fsm));
    if (fsm.CurrentState() != this) return;
    o->OnFsmUpdateChangeAction(OverseerState::OverseerBack, ChangeTo<OverseerBack>(fsm));
    if (fsm.CurrentState() != this) return;
    o->OnFsmUpdateChangeAction(OverseerState::OverseerNone, ChangeTo<OverseerNone>(fsm));
}

void OverseerBack::OnEnter(gf::Fsm<Overseer>& fsm) {
    if (Overseer* o = OwnerOf(fsm)) o->PlayAnimaNormal("Run");
}

void OverseerBack::OnUpdate(gf::Fsm<Overseer>& fsm, float, float) {
    Overseer* o = OwnerOf(fsm);
    if (!o) return;
    // BackArriveStop gives the pad back and requests Wait, which the poll below takes up in this
    // same update.
    if (o->HasArrived()) {
        o->BackArriveStop();
        o->ChangeFsmState(OverseerState::OverseerWait);
    }
    o->OnFsmUpdateChangeAction(OverseerState::OverseerWait, ChangeTo<OverseerWait>(fsm));
    if (fsm.CurrentState() != this) return;
    o->OnFsmUpdateChangeAction(OverseerState::OverseerNone, ChangeTo<OverseerNone>(fsm));
}

void OverseerShout::OnUpdate(gf::Fsm<Overseer>& fsm, float, float) {
    if (Overseer* o = OwnerOf(fsm))
        o->OnFsmUpdateChangeAction(OverseerState::OverseerMove, ChangeTo<OverseerMove>(fsm));
}

}  // namespace RKGame
