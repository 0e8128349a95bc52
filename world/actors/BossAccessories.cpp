/*
 * Runs the money suitcase, the slap hand and the vehicles on behalf of the boss and his
 * controller. The suitcase's visibility depends on whether the boss carries a stack, whether his
 * chosen vehicle is the chair and whether he is paying. It asks the controller for the carry flag,
 * so that flag has to be updated before the suitcase is told of a change. A vehicle takes the boss
 * as its child in Init, moves with him on board and tells his controller when to change pose.
 */
#include "world/actors/BossAccessories.h"

#include <cmath>

#include "world/actors/Boss.h"
#include "world/actors/BossFSM.h"
#include "data/SoundExtension.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "shell/GameEntry.h"
#include "world/PlayerBuffHelper.h"

namespace RKGame {

// ---- suitcase

void Suitcase::Reflect(eng::Reflector<Suitcase>& r) {
    r.Field("AtSuitcase", &Suitcase::AtSuitcase);
    r.Field("bossContorl", &Suitcase::bossContorl);
    r.Field("model", &Suitcase::model);
}

void Suitcase::Awake() {
    // The model is switched off and on during play, so its animator is set to keep its state while
    // disabled.
    if (auto* a = AtSuitcase.get()) a->set_keepAnimatorStateOnDisable(true);
}

bool Suitcase::IsShown() const {
    const eng::GameObject* m = model ? model.get() : gameObject();
    return m && m->activeSelf();
}

void Suitcase::SetShown(bool shown) {
    if (eng::GameObject* m = model ? model.get() : gameObject()) m->SetActive(shown);
}

bool Suitcase::BossCarries() const {
    const BossContorl* c = bossContorl.get();
    return c && c->GetSpState(BossSpState::CarryState);
}

// When the stack is dropped, the suitcase is shown here and then hidden again by
// FreshSuitCaseActive if the boss uses the chair. When he picks one up, that call returns early
// and the suitcase stays hidden.
void Suitcase::SetSuitcaseCarryActive(bool isCarry) {
    SetShown(!isCarry);
    FreshSuitCaseActive();
}

void Suitcase::FreshSuitCaseActive() {
    if (BossCarries()) return;
    SetShown(!Boss::IsBossOnChair());
}

void Suitcase::PlayCollectAnima() {
    // A hidden suitcase has nothing to show, and the collect clip must not cut off a running spend
    // animation.
    if (!IsShown() || isSpendingMoney) return;
    if (auto* a = AtSuitcase.get()) a->Play("CollectMoney");
}

void Suitcase::PlaySpendAnima(bool isSpend, bool isCarry) {
    // The arms stay raised while either reason holds, so ending a payment with a stack in hand
    // keeps the carrying pose.
    if (BossContorl* c = bossContorl.get()) c->PlayAnimaUpBody(isSpend || isCarry, "Idle_getsomething");
    if (isSpend) {
        isSpendingMoney = true;
        // Paying shows the suitcase even on the chair; the other branch hides it again through
        // FreshSuitCaseActive.
        if (!BossCarries()) SetShown(true);
        if (auto* a = AtSuitcase.get()) a->Play("SpendMoney");
    } else {
        isSpendingMoney = false;
        FreshSuitCaseActive();
        if (auto* a = AtSuitcase.get()) a->Play("None");
    }
}

void SuitcaseSec::Reflect(eng::Reflector<SuitcaseSec>& r) {
    r.Field("AtOpenSuitcase", &SuitcaseSec::AtOpenSuitcase);
    r.Field("openModel", &SuitcaseSec::openModel);
}

void SuitcaseSec::Awake() {
    Suitcase::Awake();
    if (auto* a = AtOpenSuitcase.get()) a->set_keepAnimatorStateOnDisable(true);
}

// Swaps the two models, so the closed one is hidden while the open one shows.
void SuitcaseSec::ShowOpen(bool open) {
    if (auto* m = openModel.get()) m->SetActive(open);
    SetShown(!open);
}

void SuitcaseSec::PlayCollectAnima() {
    if (auto* m = openModel.get()) m->SetActive(false);
    // The closed model has to be visible before the base method runs, since that returns early
    // when the suitcase is hidden.
    if (!BossCarries() && !Boss::IsBossOnChair()) SetShown(true);
    Suitcase::PlayCollectAnima();
}

void SuitcaseSec::PlaySpendAnima(bool isSpend, bool isCarry) {
    if (BossContorl* c = bossContorl.get()) c->PlayAnimaUpBody(isSpend || isCarry, "Idle_getsomething");
    if (isSpend) {
        isSpendingMoney = true;
        // With a stack in hand neither model is shown; only the arm pose and isSpendingMoney
        // change.
        if (!BossCarries()) ShowOpen(true);
    } else {
        isSpendingMoney = false;
        if (auto* m = openModel.get()) m->SetActive(false);
        FreshSuitCaseActive();
        if (auto* a = AtSuitcase.get()) a->Play("None");
    }
}

// ---- slap hand

void SlapHand::Reflect(eng::Reflector<SlapHand>& r) { r.Field("animator", &SlapHand::animator); }

void SlapHand::PlaySlapAnima(bool isLeft) {
    if (auto* a = animator.get()) a->Play(isLeft ? "Slap_L" : "Slap_R");
    if (gf::SoundComponent* sound = GameEntry::Sound())
        SoundExtension::PlaySound(*sound, isLeft ? LeftSound : RightSound);
    // The hand ends itself after 0.7 seconds, so whoever creates it has nothing to clean up.
    Later(Lifetime, [this] { DoRecycle(); });
}

// ---- vehicle

void Transportation::Reflect(eng::Reflector<Transportation>& r) {
    r.Field("mountPoint", &Transportation::mountPoint);
    r.Field("animator", &Transportation::animator);
    r.Field("selfCollider", &Transportation::selfCollider);
}

void Transportation::OnInit(PrefabPoolManager& ppm) {
    TUnit::OnInit(ppm);
    if (!selfCollider) selfCollider = GetComponentInChildren<eng::Collider>(true);
}

// Seats the rider. The local position and rotation are set after the parent, because they are
// relative to the seat.
void Transportation::Init(Boss& rider, const DRTransportation& row) {
    dRTransportation = row;
    eng::Transform* seat = mountPoint ? mountPoint.get() : transform();
    rider.transform()->SetParent(seat, true);
    rider.transform()->set_localPosition(GetBossLocalPos(row.Id()));
    rider.transform()->set_localEulerAngles({0, 0, 0});
    // boss has to be set before SetMove, which reaches the rider's controller through it.
    boss = eng::Ref<Boss>(&rider);
    SetMove(false);
}

// Seat offsets for vehicles 5 and 6, relative to the mount point; other ids sit exactly on it.
eng::Vector3 Transportation::GetBossLocalPos(int id) {
    if (id == 5) return {-0.02f, -0.134f, 0.015f};
    if (id == 6) return {0, -0.1f, 0};
    return {0, 0, 0};
}

void Transportation::SetMove(bool move) {
    PlayAnimator(move ? "Move" : "Idle");
    Boss* rider = boss.get();
    BossContorl* c = rider ? rider->Controller() : nullptr;
    if (!c) return;
    if (move)
        c->PlayTransportationMoveAnima();
    else
        c->PlayTransportationIdleAnima();
}

// SetVelocity leads here on each steering input, so a clip that is already playing is left alone
// instead of being restarted. The test compares the clip's name with the requested state name, so
// the two have to match for it to work.
void Transportation::PlayAnimator(const std::string& name) {
    eng::Animator* a = animator.get();
    if (!a) return;
    const auto clips = a->GetCurrentAnimatorClipInfo(0);
    if (clips.empty() || clips.front().clip.name == name) return;
    a->CrossFade(name, 0.1f, 0);
}

// Uses the same step and heading formula as Boss::Move. The rider is a child of the vehicle and
// needs no movement of his own.
void Transportation::Move(eng::Vector2 velocity, float speedRate) {
    const float k = speedRate * PlayerBuffHelper::GetBuffValueType(PlayerBuffType::Speed) / 200.f;
    eng::Transform* t = transform();
    t->set_position(t->position() + eng::Vector3{velocity.x * k, 0, velocity.y * k});
    if (std::hypot(velocity.x, velocity.y) > 0)
        t->set_localEulerAngles({0, std::atan2(velocity.x, velocity.y) * eng::Mathf::Rad2Deg, 0});
}

void Transportation::HideCollider(bool hide) {
    if (auto* c = selfCollider.get()) c->set_enabled(!hide);
}

// Drops the rider and the row so that a reused vehicle starts without them; Id() is 0 until the
// next Init.
void Transportation::OnDeSpawn(PrefabPoolManager& ppm) {
    TUnit::OnDeSpawn(ppm);
    boss.reset();
    dRTransportation.reset();
}

}  // namespace RKGame
