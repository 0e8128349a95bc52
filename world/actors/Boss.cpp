/*
 * Turns steering input into walking or riding and keeps the boss's stack, progress bar, suitcase
 * and state machine in step. SetVelocity stores a direction at full speed and asks the controller
 * for a state; Move later applies that velocity to the boss, or to the vehicle while he rides.
 * AddItem and ReduceStackItem change the stack first and then use the new count for the CarryState
 * flag and the bar. OnInit has to run before OnSpawn, because it binds the controller to the boss
 * and creates the state machine that spawning starts.
 */
#include "world/actors/Boss.h"

#include <cmath>
#include <limits>

#include "world/actors/BossAccessories.h"
#include "world/actors/BossFSM.h"
#include "world/actors/CarryItemHelper.h"
#include "world/actors/CarryProgressBar.h"
#include "data/SoundIds.h"
#include "data/SoundManager.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "world/Building.h"
#include "world/GameManager.h"
#include "world/PlayerBuffHelper.h"
#include "world/ResourceItem.h"
#include "world/RewardedPropsManager.h"
#include "world/Worker.h"

namespace RKGame {
namespace {

constexpr int CarrySound = SoundId::Carry;
constexpr int CollectSound = SoundId::Coin;

/// Any real joystick offset counts as movement; nothing that is not a finite number does.
bool IsMoving(eng::Vector2 v) {
    // Infinity has to be caught here: dividing it by its own length in SetVelocity would give NaN,
    // which Move would then add to the position.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    // min() is the smallest positive normal float, not a negative number, so only zero and
    // subnormal lengths count as standing still.
    return std::hypot(v.x, v.y) > std::numeric_limits<float>::min();
}

Boss* CurrentBoss() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->m_boss.get() : nullptr;
}

CarryProgressBar* CurrentBar() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->carryProgressBar() : nullptr;
}

}  // namespace

// velocity and isEnterInfiniteStackMode are not registered: they are run-time state that OnSpawn
// sets afresh.
void Boss::Reflect(eng::Reflector<Boss>& r) {
    r.Field("speedRate", &Boss::speedRate);
    r.Field("maxSpeed", &Boss::maxSpeed);
    r.Field("dustEffect", &Boss::dustEffect);
    r.Field("bossContorl", &Boss::bossContorl);
    r.Field("selfCollider", &Boss::selfCollider);
    r.Field("selfRigidbody", &Boss::selfRigidbody);
}

// Looks the component up on first use and caches it. The result is null when the object has none,
// so callers check it.
BossContorl* Boss::Controller() {
    if (!bossContorl) bossContorl = GetComponent<BossContorl>();
    return bossContorl.get();
}

CarryProgressBar* Boss::Bar() const { return CurrentBar(); }

void Boss::OnInit(PrefabPoolManager& ppm) {
    Porter::OnInit(ppm);
    // A capsule is preferred; another kind of collider is taken only when there is no capsule.
    if (!selfCollider) selfCollider = GetComponent<eng::CapsuleCollider>();
    if (!selfCollider) selfCollider = GetComponent<eng::Collider>();
    if (!selfRigidbody) selfRigidbody = GetComponent<eng::Rigidbody>();
    if (BossContorl* c = Controller()) c->OnInit(*this);
}

void Boss::OnSpawn(PrefabPoolManager& ppm) {
    Porter::OnSpawn(ppm);
    velocity = {0, 0};
    // A boss rebuilt during the endless-stack reward (a skin change) carries on with it.
    isEnterInfiniteStackMode = RewardedPropsManager::IsActive(RewardedPropsEventType::InfiniteStack);
    CarryItemHelper* helper = Helper();
    // The stack is initialised before it is counted, since the count decides the CarryState flag
    // below.
    if (helper) helper->InitItems();
    BossContorl* c = Controller();
    if (c) {
        c->SetSpState(BossSpState::CarryState, helper && helper->Count() > 0);
        c->Onspawn();
    }
}

void Boss::OnUpdate(float delta) { Porter::OnUpdate(delta); }

void Boss::DoRecycle() {
    // A second call returns at once, so the vehicle is not recycled twice.
    if (recyled) return;
    Porter::DoRecycle();
    if (Transportation* vehicle = m_curTransportation.get()) {
        // The boss is unhooked before the vehicle is recycled, otherwise he would stay its child
        // and go wherever it goes.
        if (transform()->IsChildOf(vehicle->transform())) transform()->SetParent(nullptr, true);
        vehicle->DoRecycle();
    }
    m_curTransportation.reset();
    if (CarryItemHelper* helper = Helper()) helper->ClearItems(false);
    velocity = {0, 0};
}

void Boss::SetVelocity(eng::Vector2 v) {
    const bool move = IsMoving(v);
    CarryItemHelper* helper = Helper();
    if (move) {
        const float len = std::hypot(v.x, v.y);
        // Only the direction of the input survives. With maxSpeed 35, input (3, 4) has length 5
        // and becomes (21, 28), whose length is 35; input (0.3, 0.4) gives the same velocity.
        velocity = {v.x * maxSpeed / len, v.y * maxSpeed / len};
        if (helper) helper->Move();
    } else {
        velocity = {0, 0};
        if (helper) helper->Stop();
    }
    BossContorl* c = Controller();
    // While riding, input only switches the vehicle between its moving and idle animation. The
    // early return keeps a move or idle request from ending the transport state.
    if (c && c->GetBossState() == BossState::BossTransportState) {
        if (Transportation* vehicle = m_curTransportation.get()) vehicle->SetMove(move);
        return;
    }
    if (c) c->ChangeFsmState(move ? BossState::BossMoveState : BossState::BossIdleState);
}

void Boss::Move() {
    BossContorl* c = Controller();
    if (!c || c->GetBossState() != BossState::BossTransportState) {
        // k scales one call, not one second, so the speed depends on how often Move runs. With
        // speedRate 1 and a buff value of 1, k is 0.005 and a velocity of 35 moves him 0.175
        // units.
        const float k = speedRate * PlayerBuffHelper::GetBuffValueType(PlayerBuffType::Speed) / 200.f;
        eng::Transform* t = transform();
        t->set_position(t->position() + eng::Vector3{velocity.x * k, 0, velocity.y * k});
        if (IsMoving(velocity)) {
            // x comes first in atan2, so yaw 0 faces +z and velocity (35, 0) gives 90 degrees. At
            // zero velocity this is skipped and he keeps his last heading.
            const float yaw = std::atan2(velocity.x, velocity.y) * eng::Mathf::Rad2Deg;
            t->set_localEulerAngles({0, yaw, 0});
        }
        return;
    }
    if (Transportation* vehicle = m_curTransportation.get()) vehicle->Move(velocity, speedRate);
}

Transportation* Boss::curTransportation() const { return m_curTransportation.get(); }

// Null means getting off. While he rides, the body is kinematic and the collider a trigger, so the
// vehicle carries him instead of physics; getting off reverses both.
void Boss::SetCurTransportation(Transportation* vehicle) {
    m_curTransportation = vehicle;
    BossContorl* c = Controller();
    auto* body = selfRigidbody.get();
    auto* collider = selfCollider.get();
    if (!vehicle) {
        if (body) body->set_isKinematic(false);
        if (collider) collider->set_isTrigger(false);
        if (c) c->ChangeFsmState(BossState::BossIdleState);
        if (auto* dust = dustEffect.get()) dust->SetActive(true);
        return;
    }
    if (body) body->set_isKinematic(true);
    if (collider) collider->set_isTrigger(true);
    if (c) c->ChangeFsmState(BossState::BossTransportState);
    if (auto* dust = dustEffect.get()) dust->SetActive(false);
    // Needed even if he was already riding: ChangeFsmState ignores a repeated state, but another
    // vehicle may need another pose.
    if (c) c->FreshBossTransportAnima();
}

bool Boss::AddItem(ResourceItem& item) {
    CarryItemHelper* helper = Helper();
    BossContorl* c = Controller();
    const bool added = helper && helper->AddItem(item, isEnterInfiniteStackMode);
    // Set even when the item was refused, because the flag follows what is on the stack and not
    // the outcome of this call.
    if (c) c->SetSpState(BossSpState::CarryState, helper && helper->Count() > 0);
    CarryProgressBar* bar = Bar();
    if (!added) {
        if (bar) bar->FullAnimation();
        return false;
    }
    SoundManager::Instance().PlaySoundFast(CarrySound, 0.1f);
    // In endless mode the bar shows the remaining time, so the count must not overwrite it.
    if (bar && !isEnterInfiniteStackMode) bar->SetCount(helper->Count(), helper->capacity());
    return true;
}

ResourceItem* Boss::ReduceStackItem(ItemCollectType type) {
    // The item leaves the stack before the count is read. Taking the last one gives 0, which
    // clears the CarryState flag.
    ResourceItem* item = Porter::ReduceStackItem(type);
    CarryItemHelper* helper = Helper();
    const int count = helper ? helper->Count() : 0;
    if (BossContorl* c = Controller()) c->SetSpState(BossSpState::CarryState, count > 0);
    if (CarryProgressBar* bar = Bar(); bar && helper && !isEnterInfiniteStackMode)
        bar->SetCount(count, helper->capacity());
    return item;
}

ResourceItem* Boss::ReduceReceiveItem(const DRItem& row) { return Porter::ReduceReceiveItem(row); }

void Boss::ClearItems() {
    Porter::ClearItems();
    if (BossContorl* c = Controller()) c->SetSpState(BossSpState::CarryState, false);
    CarryItemHelper* helper = Helper();
    if (CarryProgressBar* bar = Bar(); bar && helper) bar->SetCount(helper->Count(), helper->capacity());
}

// Calling this again with the same value has no effect, because SetSpState ignores a flag that
// does not change.
void Boss::SpendMoney(bool set) {
    if (BossContorl* c = Controller()) c->SetSpState(BossSpState::SpendState, set);
}

void Boss::CollectMoney() {
    SoundManager::Instance().PlaySoundFast(CollectSound, 0.1f);
    if (BossContorl* c = Controller()) c->PlayCollectMoneyAnim();
}

void Boss::HideCollider(bool hide) {
    if (auto* collider = selfCollider.get()) collider->set_enabled(!hide);
    if (Transportation* vehicle = m_curTransportation.get()) vehicle->HideCollider(hide);
}

void Boss::EnterInfiniteStackMode() {
    isEnterInfiniteStackMode = true;
    if (CarryProgressBar* bar = Bar()) bar->EnterInfiniteStackMode(true);
    // The callbacks reach for the boss and bar of the moment: a skin change rebuilds the boss.
    RewardedPropsManager::Instance()->RegistRewardedPropsEvent(
        RewardedPropsEventType::InfiniteStack,
        [](float remaining, float total) {
            if (CarryProgressBar* bar = CurrentBar()) bar->SetInfiniteCount(remaining, total);
        },
        [] {
            Boss* boss = CurrentBoss();
            CarryProgressBar* bar = CurrentBar();
            // The flag drops first, so items added from now on are again held to the helper's
            // capacity.
            if (boss) boss->isEnterInfiniteStackMode = false;
            if (bar) {
                CarryItemHelper* helper = boss ? boss->Helper() : nullptr;
                if (helper) bar->SetCount(helper->Count(), helper->capacity());
            }
            if (RewardedPropsManager* props = RewardedPropsManager::Instance())
                props->RegistRewardedPropsEvent(RewardedPropsEventType::InfiniteStackItemShowInterval, nullptr,
                                                nullptr);
            if (bar) bar->EnterInfiniteStackMode(false);
        });
}

// Reads the choice in the player record, not m_curTransportation, so it can be true with no
// vehicle object present. Without a user record the answer is false.
bool Boss::IsBossOnChair() {
    UserProxy* user = ProxyManager::UserProxy();
    return user && user->userModel().UsingTransport == Transportation::ChairId;
}

void Boss::TriggerStay(eng::Collider& other) {
    Porter::TriggerStay(other);
    Worker* worker = other.GetComponent<Worker>();
    if (!worker) return;
    if (BossContorl* c = Controller()) c->OnCheckHitWorker(*worker);
}

}  // namespace RKGame
