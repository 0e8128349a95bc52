/*
 * Runs a hired porter's round: search, walk to a storage, walk to a delivery place, wait until
 * unloaded, search again. A state change takes two steps: ChangeFsmState records the wanted state
 * and posts a flag under its name, and the active state's OnUpdate picks that flag up through
 * OnFsmUpdateChangeAction and switches. A state therefore reacts just to the requests it polls
 * for. InitAIPorter has to run after spawning to create and start the machine; despawning destroys
 * it. Loading and unloading are not done by the states, which watch only arrival and the item
 * count.
 */
#include "world/actors/AIPorter.h"

#include <cmath>

#include "data/GameUtil.h"
#include "data/SoundManager.h"
#include "data/records/ProxyManager.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "world/Building.h"
#include "world/GoodsStorage.h"
#include "world/GameManager.h"
#include "world/GearSettlementPart.h"
#include "world/LevelColorMgr.h"
#include "world/ResourceItem.h"
#include "world/SettlementClerk.h"

namespace RKGame {

// These names double as the keys of the posted flags, so they must stay distinct: two states
// sharing one would consume each other's requests.
const char* AIPorterStateName(AIPorterState s) {
    switch (s) {
        case AIPorterState::AiInitState: return "AiInitState";
        case AIPorterState::AiSearchState: return "AiSearchState";
        case AIPorterState::AiMoveToResoure: return "AiMoveToResoure";
        case AIPorterState::AiMoveToSettlement: return "AiMoveToSettlement";
        case AIPorterState::AiWaitSettlement: return "AiWaitSettlement";
        case AIPorterState::AiNoneState: return "AiNoneState";
        case AIPorterState::AiWaitLaunchState: return "AiWaitLaunchState";
    }
    return "AiInitState";
}

namespace {

// Names without a cart version pass through unchanged, so mapping a clip twice is harmless.
std::string CartClip(const std::string& name) {
    if (name == "Run") return "Move_TuiChe";
    if (name == "Idle") return "Idle_TuiChe";
    return name;
}

void ShowObject(const eng::Ref<eng::GameObject>& obj, bool on) {
    if (auto* o = obj.get()) o->SetActive(on);
}

template <class S>
std::function<void()> ChangeTo(gf::Fsm<AIPorter>& fsm) {
    // Capturing fsm by reference works because OnFsmUpdateChangeAction runs the action before it
    // returns.
    return [&fsm] { fsm.template ChangeState<S>(); };
}

float Flat(eng::Vector3 a, eng::Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void AIPorter::Reflect(eng::Reflector<AIPorter>& r) {
    r.Field("aniamtor", &AIPorter::aniamtor)
        .Field("bodyRenderer", &AIPorter::bodyRenderer)
        .Field("trolleyRenderer", &AIPorter::trolleyRenderer)
        .Field("feetSkinObj", &AIPorter::feetSkinObj)
        .Field("shoesLeftObj", &AIPorter::shoesLeftObj)
        .Field("shoesRightObj", &AIPorter::shoesRightObj)
        .Field("pushCartObj", &AIPorter::pushCartObj)
        .Field("AICarryItemHelper", &AIPorter::AICarryItemHelper_);
}

// Finds the stack on first use and also hands it to the base class's carryItemHelper, so both
// fields refer to the same component.
AICarryItemHelper* AIPorter::Stack() {
    if (!AICarryItemHelper_) AICarryItemHelper_ = GetComponent<AICarryItemHelper>();
    if (!carryItemHelper && AICarryItemHelper_) carryItemHelper = eng::Ref<CarryItemHelper>(AICarryItemHelper_.get());
    return AICarryItemHelper_.get();
}

// Looks the machine up by name on each call instead of keeping a pointer, so a destroyed machine
// is not reached through a stale one. An empty name means there is no machine.
gf::Fsm<AIPorter>* AIPorter::AIPorterFsm() const {
    if (fsmName_.empty()) return nullptr;
    gf::FsmComponent* fsms = GameEntry::Fsm();
    return fsms ? fsms->GetFsm<AIPorter>(fsmName_) : nullptr;
}

void AIPorter::OnInit(PrefabPoolManager& ppm) {
    Porter::OnInit(ppm);
    agent_ = GetComponent<eng::NavMeshAgent>();
    gameObject()->set_tag(Tag);
}

void AIPorter::OnSpawn(PrefabPoolManager& ppm) {
    Porter::OnSpawn(ppm);
    if (AICarryItemHelper* s = Stack()) s->aiPorterOwner = eng::Ref<Porter>(this);
    PlayAnimaUpBody(GetResourceItemsCount() > 0, "Idle_getsomething");
    goodsStorageFind.reset();  // the storage clears its own flag when it spawns
    if (auto* a = agent_.get()) a->set_enabled(true);
    SetPorterColor();
}

void AIPorter::OnDeSpawn(PrefabPoolManager& ppm) {
    Porter::OnDeSpawn(ppm);
    CancelRetry();
    if (auto* a = agent_.get()) a->set_enabled(false);
    DestroyMachine();
}

// The machine was created with this porter as its owner, so it goes before the base class is torn
// down. After a despawn the name is already empty and the second DestroyMachine finds nothing to
// destroy.
void AIPorter::OnDestroy() {
    CancelRetry();
    DestroyMachine();
    Porter::OnDestroy();
}

void AIPorter::DestroyMachine() {
    if (AIPorterFsm())
        if (gf::FsmComponent* fsms = GameEntry::Fsm()) fsms->DestroyFsm<AIPorter>(fsmName_);
    fsmName_.clear();
}

// Creates the machine if needed, starts it in the launch wait, then lets the upgrade refresh
// release an unlocked porter into the search. Porter 3 gets a machine named "AIPorterFsm_3", which
// keeps porters with different ids apart.
void AIPorter::InitAIPorter(int porterId) {
    AiId = porterId;
    if (RecruitmentProxy* rec = ProxyManager::RecruitmentProxy())
        if (auto* d = rec->GetAiPorterData(AiId)) aiPorterData = *d;
    gf::Fsm<AIPorter>* fsm = AIPorterFsm();
    if (!fsm || fsm->IsDestroyed()) {
        InitFsm(std::string("AIPorterFsm_").append(std::to_string(AiId)));
        fsm = AIPorterFsm();
    }
    // Sampled before the request below, so a machine that already has a current state is not
    // started a second time.
    const bool started = fsm && fsm->CurrentState();
    ChangeFsmState(AIPorterState::AiWaitLaunchState);
    if (fsm && !started) fsm->Start<AiWaitLaunchState>();
    RefreshAiPorterUpgrade();
}

void AIPorter::InitFsm(const std::string& name) {
    gf::FsmComponent* fsms = GameEntry::Fsm();
    if (!fsms) {
        GameLog("AIPorter").Error("no state machine component; the porter does not work");
        return;
    }
    // The name is kept only when creation succeeds, since AIPorterFsm treats a filled name as a
    // machine to look up. AiInitState has no class here; it is just the starting value of
    // aIPorterCurrentState.
    if (fsms->CreateFsm<AIPorter, AiSearchState, AiMoveToResoure, AiMoveToSettlement, AiWaitSettlement, AiNoneState,
                        AiWaitLaunchState>(name, this))
        fsmName_ = name;
    Stack();
}

void AIPorter::ChangeFsmState(AIPorterState s) {
    // States may repeat a request on every update, as the arrival checks do; this test makes sure
    // the flag is posted once.
    if (s == aIPorterCurrentState) return;
    aIPorterCurrentState = s;
    if (gf::Fsm<AIPorter>* fsm = AIPorterFsm()) fsm->SetData<bool>(AIPorterStateName(s), true);
}

void AIPorter::OnFsmUpdateChangeAction(AIPorterState s, const std::function<void()>& action) {
    gf::Fsm<AIPorter>* fsm = AIPorterFsm();
    if (!fsm) return;
    const char* key = AIPorterStateName(s);
    if (fsm->GetData<bool>(key, false)) {
        // Removed before the action runs, because the action enters the next state, whose OnEnter
        // may post flags of its own.
        fsm->RemoveData(key);
        if (action) action();
    }
}

// Starts from base speed and capacity and then applies the upgrades, so it can be run again after
// any purchase. No upgrades give speed 2 and capacity 4, a cart raises capacity to 8, shoes raise
// speed to 3.
void AIPorter::RefreshAiPorterUpgrade() {
    AICarryItemHelper* stack = Stack();
    if (auto* a = agent_.get()) a->set_speed(AiporterBaseSpeed);
    if (stack) stack->SetCapacity(AiporterBaseCapacity);
    if (RecruitmentProxy* rec = ProxyManager::RecruitmentProxy())
        if (auto* d = rec->GetAiPorterData(AiId)) aiPorterData = *d;
    // Tied to the launch wait so that an upgrade bought in mid-round does not throw a working
    // porter back to the search.
    if (!aiPorterData.IsLock && aIPorterCurrentState == AIPorterState::AiWaitLaunchState)
        ChangeFsmState(AIPorterState::AiSearchState);

    ShowObject(pushCartObj, aiPorterData.PushCartLevel != 0);
    // Must be set before ReFreshAllResPos, which picks the one- or two-column layout from it.
    if (stack) stack->pushCartLevel = aiPorterData.PushCartLevel;
    if (aiPorterData.PushCartLevel > 0) {
        if (stack) {
            stack->SetCapacity(AiporterCartCapacity);
            stack->ReFreshAllResPos();
        }
        std::string clip;
        // Swaps the running clip for its cart version at once: "Run" becomes "Move_TuiChe", which
        // differs from the current name, so PlayAnimaNormal accepts it and cross-fades.
        if (auto* anim = aniamtor.get()) clip = CartClip(anim->GetCurrentAnimatorStateInfo(0).name);
        PlayAnimaUpBody(false, "None");
        PlayAnimaNormal(clip);
    }
    const bool shoes = aiPorterData.ShoesLevel > 0;
    ShowObject(shoesLeftObj, shoes);
    ShowObject(shoesRightObj, shoes);
    ShowObject(feetSkinObj, !shoes);
    if (shoes)
        if (auto* a = agent_.get()) a->set_speed(AiporterShoesSpeed);
}

void AIPorter::PlayAnimaUpBody(bool isPlay, const std::string& name) {
    // The flag follows the request even with a cart, where the upper-body layer is faded to "None"
    // whatever clip was asked for.
    if (isPlay == isPlayUpBody) return;
    isPlayUpBody = isPlay;
    if (auto* anim = aniamtor.get()) anim->CrossFade(!IsPushCart() && isPlay ? name : std::string("None"), 0.1f, 1);
}

void AIPorter::PlayAnimaNormal(const std::string& name) {
    auto* anim = aniamtor.get();
    if (!anim) return;
    const eng::AnimatorStateInfo current = anim->GetCurrentAnimatorStateInfo(0);
    if (!current.valid() || current.name == name) return;
    anim->CrossFade(IsPushCart() ? CartClip(name) : name, 0.1f, 0);
}

void AIPorter::SetPorterColor() {
    const eng::Color c = LevelColorMgr::Instance().GetColor(LevelColorType::RecruitmentPorter);
    for (auto* r : {bodyRenderer.get(), trolleyRenderer.get()}) {
        if (!r) continue;
        // The tint belongs to the third material slot; a renderer with fewer materials keeps its
        // look.
        const auto& mats = r->materials();
        if (mats.size() > 2 && mats[2]) mats[2]->set_color(c);
    }
}

int AIPorter::GetResourceItemsCount() const { return ItemCount(); }
eng::NavMeshAgent* AIPorter::Agent() const { return agent_.get(); }

bool AIPorter::AddItem(ResourceItem& item) {
    PlayAnimaUpBody(true, "Idle_getsomething");
    if (!Porter::AddItem(item)) return false;
    SoundManager::Instance().PlaySoundFast(LoadSound, 0.1f);
    return true;
}

ResourceItem* AIPorter::ReduceStackItem(ItemCollectType type) {
    // Read before the base class removes the item, so a count of 1 means the stack is about to be
    // empty: the carrying pose ends and the next item may be of either type.
    const int count = GetResourceItemsCount();
    PlayAnimaUpBody(count > 1, "Idle_getsomething");
    if (count <= 1)
        if (AICarryItemHelper* s = Stack()) s->ClearCarryType();
    return Porter::ReduceStackItem(type);
}

void AIPorter::MoveTo(eng::Vector3 target) {
    eng::NavMeshAgent* a = agent_.get();
    if (a && a->isActiveAndEnabled()) a->SetDestination(target);
}

void AIPorter::SetAgentAndColliderEnabled(bool on) {
    if (auto* a = agent_.get()) a->set_enabled(on);
    if (auto* c = GetComponent<eng::Collider>()) c->set_enabled(on);
}

// Height is ignored in the distance. An agent without a path counts as arrived, while a porter
// without an agent does not.
bool AIPorter::HasArrived() const {
    eng::NavMeshAgent* a = agent_.get();
    if (!a) return false;
    return !a->hasPath() || Flat(a->pathEndPosition(), transform()->position()) < ArriveDistance;
}

void AIPorter::SearchStandStill(float& actionTime, float interWaitTime, float elapse) {
    eng::NavMeshAgent* a = agent_.get();
    if (!a) return;
    // Time is counted only while the porter has no path or is within 0.8 of its end. With updates
    // of 0.25 s and a wait of 1 s, the fifth such update reaches 1.25 and stops it.
    if (a->hasPath() && Flat(a->pathEndPosition(), transform()->position()) >= 0.8f) return;
    actionTime += elapse;
    if (actionTime > interWaitTime) {
        actionTime = 0;
        PlayAnimaNormal("Idle");
        a->ResetPath();
    }
}

void AIPorter::CancelRetry() { retry_.Cancel(); }

void AIPorter::ReleaseClaim() {
    if (GoodsStorage* s = goodsStorageFind.get()) s->SetAiPorterLocked(false);
    goodsStorageFind.reset();
}

// Decides the next step from what the porter holds. Carried goods go out for delivery, empty hands
// lead to a claimed storage, and with neither possible it tries again on a timer. It just posts
// the new state; AiSearchState::OnUpdate performs the switch.
void AIPorter::StartSeaching() {
    if (!IsSpawned()) return;
    GameManager* gm = GameManager::Instance();
    if (GetResourceItemsCount() > 0) {
        if (HasDeliveryTarget()) {
            ChangeFsmState(AIPorterState::AiMoveToSettlement);
            return;
        }
        ArmRetry();  // nowhere to deliver yet: wait here
        return;
    }
    // An existing claim is kept. Otherwise the first spawned storage that has goods and no lock is
    // taken, and the lock makes other porters skip it.
    if (!goodsStorageFind && gm) {
        for (const auto& ref : gm->GoodsStorages()) {
            GoodsStorage* s = ref.get();
            if (!s || !s->IsSpawned() || s->GetResourceItemsCount() <= 0 || s->IsAiPorterLocked()) continue;
            goodsStorageFind = SpawnRef<GoodsStorage>(s);
            s->SetAiPorterLocked(true);
            break;
        }
    }
    if (goodsStorageFind) {
        ChangeFsmState(AIPorterState::AiMoveToResoure);
        return;
    }
    if (gm) {
        const auto& list = gm->GoodsStorages();
        // Everything stocked is claimed by others, so the porter walks toward the last stocked
        // storage in the list without locking it, and looks again when the retry fires.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            GoodsStorage* s = it->get();
            if (!s || !s->IsSpawned() || s->GetResourceItemsCount() <= 0) continue;
            PlayAnimaNormal("Run");
            MoveTo(s->transform()->position());
            break;
        }
    }
    ArmRetry();
}

void AIPorter::ArmRetry() {
    // Cancelling first leaves at most one retry pending per porter.
    CancelRetry();
    SpawnRef<AIPorter> life(this);
    retry_ = eng::Timers::Once(this, RetrySeconds, [life] {
        if (AIPorter* p = life.get()) p->StartSeaching();
    });
}

std::vector<Building*> AIPorter::DeliveryPlaces() const {
    std::vector<Building*> out;
    GameManager* gm = GameManager::Instance();
    if (!gm) return out;
    // Reads the field directly because Stack() is not const. A missing stack or an unset carry
    // type leads to the counters.
    auto* stack = AICarryItemHelper_.get();
    if (stack && stack->carryType() == AICarryItemHelper::CarryType::CarItem) {
        for (const auto& p : gm->GearSettlementParts())
            if (p && p->IsSpawned()) out.push_back(p.get());
    } else {
        for (const auto& c : gm->SettlementClerks())
            if (c && c->IsSpawned()) out.push_back(c.get());
    }
    return out;
}

eng::Vector3 AIPorter::DeliverySpot(Building& place) const {
    // A gear part's origin lies inside its model, where no porter ever reaches its trigger.
    if (auto* part = dynamic_cast<GearSettlementPart*>(&place)) return part->GetAiPorterFindPos();
    if (auto* clerk = dynamic_cast<SettlementClerk*>(&place)) return clerk->GetAIWorkerFindPoint(AiId);
    return place.transform()->position();
}

void AIPorter::SetOutToDeliver() {
    // Posted while AiMoveToSettlement is being entered, so its first update picks this up and
    // returns an empty-handed porter to the search.
    if (GetResourceItemsCount() == 0) ChangeFsmState(AIPorterState::AiSearchState);
    const std::vector<Building*> places = DeliveryPlaces();
    // The visit to the storage is over, so its lock is lifted even if there turns out to be
    // nowhere to deliver.
    ReleaseClaim();
    if (places.empty()) {
        // Nowhere to deliver: stand and let the search retry on its timer.
        if (GetResourceItemsCount() > 0) {
            PlayAnimaNormal("Idle");
            if (auto* a = agent_.get()) a->ResetPath();
            ChangeFsmState(AIPorterState::AiSearchState);
        }
        return;
    }
    PlayAnimaNormal("Run");
    MoveTo(DeliverySpot(*places[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(places.size())))]));
}

// ---- states

namespace {
// Gives null for a porter that is not spawned, which turns the state callbacks using it into
// no-ops.
AIPorter* OwnerOf(gf::Fsm<AIPorter>& fsm) {
    AIPorter* p = fsm.Owner();
    return p && p->IsSpawned() ? p : nullptr;
}
}  // namespace

void AiWaitLaunchState::OnEnter(gf::Fsm<AIPorter>& fsm) {
    if (AIPorter* p = OwnerOf(fsm)) {
        // With its agent disabled a locked porter stays put, because MoveTo ignores requests then.
        // OnLeave enables both parts again.
        p->SetAgentAndColliderEnabled(false);
        p->PlayAnimaUpBody(false, "None");
    }
}
void AiWaitLaunchState::OnUpdate(gf::Fsm<AIPorter>& fsm, float, float) {
    if (AIPorter* p = OwnerOf(fsm))
        p->OnFsmUpdateChangeAction(AIPorterState::AiSearchState, ChangeTo<AiSearchState>(fsm));
}
void AiWaitLaunchState::OnLeave(gf::Fsm<AIPorter>& fsm, bool) {
    if (GameUtil::IsApplicationQuiting()) return;
    if (AIPorter* p = OwnerOf(fsm)) p->SetAgentAndColliderEnabled(true);
}

void AiSearchState::OnEnter(gf::Fsm<AIPorter>& fsm) {
    actionTime = 0;
    if (AIPorter* p = OwnerOf(fsm)) {
        p->StartSeaching();
        p->PlayAnimaNormal("Run");
    }
}
void AiSearchState::OnUpdate(gf::Fsm<AIPorter>& fsm, float elapse, float) {
    AIPorter* p = OwnerOf(fsm);
    if (!p) return;
    p->SearchStandStill(actionTime, interWaitTime, elapse);
    p->OnFsmUpdateChangeAction(AIPorterState::AiMoveToResoure, ChangeTo<AiMoveToResoure>(fsm));
    p->OnFsmUpdateChangeAction(AIPorterState::AiMoveToSettlement, ChangeTo<AiMoveToSettlement>(fsm));
    p->OnFsmUpdateChangeAction(AIPorterState::AiNoneState, ChangeTo<AiNoneState>(fsm));
}
void AiSearchState::OnLeave(gf::Fsm<AIPorter>& fsm, bool) {
    // Uses the raw owner instead of OwnerOf, so the timer is cancelled even when the porter is no
    // longer spawned.
    if (AIPorter* p = fsm.Owner()) p->CancelRetry();
}

void AiMoveToResoure::OnEnter(gf::Fsm<AIPorter>& fsm) {
    AIPorter* p = OwnerOf(fsm);
    if (!p) return;
    p->PlayAnimaNormal("Run");
    if (GoodsStorage* s = p->goodsStorageFind.get()) p->MoveTo(s->transform()->position());
}
void AiMoveToResoure::OnUpdate(gf::Fsm<AIPorter>& fsm, float, float) {
    AIPorter* p = OwnerOf(fsm);
    if (!p) return;
    // The request is posted and picked up within the same update, so the delivery set-out begins
    // on the update that notices the arrival.
    if (p->HasArrived()) p->ChangeFsmState(AIPorterState::AiMoveToSettlement);
    p->OnFsmUpdateChangeAction(AIPorterState::AiMoveToSettlement, ChangeTo<AiMoveToSettlement>(fsm));
    p->OnFsmUpdateChangeAction(AIPorterState::AiNoneState, ChangeTo<AiNoneState>(fsm));
}

void AiMoveToSettlement::OnEnter(gf::Fsm<AIPorter>& fsm) {
    if (AIPorter* p = OwnerOf(fsm)) p->SetOutToDeliver();
}
void AiMoveToSettlement::OnUpdate(gf::Fsm<AIPorter>& fsm, float, float) {
    AIPorter* p = OwnerOf(fsm);
    if (!p) return;
    p->OnFsmUpdateChangeAction(AIPorterState::AiSearchState, ChangeTo<AiSearchState>(fsm));
    // The poll above may already have switched to the search. Going on would let HasArrived record
    // AiWaitSettlement as the wanted state while the machine is searching.
    if (fsm.CurrentState() != this) return;
    if (p->HasArrived()) p->ChangeFsmState(AIPorterState::AiWaitSettlement);
    p->OnFsmUpdateChangeAction(AIPorterState::AiWaitSettlement, ChangeTo<AiWaitSettlement>(fsm));
    p->OnFsmUpdateChangeAction(AIPorterState::AiNoneState, ChangeTo<AiNoneState>(fsm));
}

void AiWaitSettlement::OnInit(gf::Fsm<AIPorter>& fsm) {
    if (AIPorter* p = fsm.Owner()) p->PlayAnimaNormal("Idle");
}
void AiWaitSettlement::OnUpdate(gf::Fsm<AIPorter>& fsm, float, float) {
    AIPorter* p = OwnerOf(fsm);
    if (!p) return;
    // The item count is the sole sign that unloading is finished; a partly unloaded porter keeps
    // waiting.
    if (p->GetResourceItemsCount() == 0) p->ChangeFsmState(AIPorterState::AiSearchState);
    p->OnFsmUpdateChangeAction(AIPorterState::AiSearchState, ChangeTo<AiSearchState>(fsm));
    p->OnFsmUpdateChangeAction(AIPorterState::AiNoneState, ChangeTo<AiNoneState>(fsm));
}

// Parks the porter: a request for AiSearchState is the one thing that gets it out again.
void AiNoneState::OnUpdate(gf::Fsm<AIPorter>& fsm, float, float) {
    if (AIPorter* p = OwnerOf(fsm))
        p->OnFsmUpdateChangeAction(AIPorterState::AiSearchState, ChangeTo<AiSearchState>(fsm));
}

}  // namespace RKGame
