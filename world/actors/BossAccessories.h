/*
 * Declares the accessories that the boss's controller and the boss himself drive. Suitcase holds
 * the shared visibility rules, and SuitcaseSec overrides the collect and spend animations to bring
 * in its open model. SlapHand and Transportation are TUnit objects: the hand recycles itself after
 * a slap, while a vehicle keeps its rider and table row from Init until OnDeSpawn.
 */
#pragma once
// What the boss wears and rides: the money suitcase, the pooled slap hand and the vehicles.
#include <optional>
#include <string>

#include "data/DRTransportation.h"
#include "data/SoundIds.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "world/TUnit.h"

namespace eng {
class Animator;
class Collider;
class GameObject;
class Transform;
}  // namespace eng

namespace RKGame {

class Boss;
class BossContorl;

class Suitcase : public eng::Component {
    ENG_TYPE(Suitcase, eng::Component)

public:
    static void Reflect(eng::Reflector<Suitcase>& r);
    // No per-frame work is needed: the suitcase changes only when its methods are called.
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<eng::Animator> AtSuitcase;
    // Source of the carry flag and target of the arm animation. When it is null the boss counts as
    // not carrying.
    eng::Ref<BossContorl> bossContorl;
    /// The model that shows and hides; the component's own object when not set.
    eng::Ref<eng::GameObject> model;
    // True from the start of a payment to its end; it blocks the collect animation meanwhile.
    bool isSpendingMoney = false;

    virtual void PlayCollectAnima();
    virtual void PlaySpendAnima(bool isSpend, bool isCarry);
    void SetSuitcaseCarryActive(bool isCarry);
    void FreshSuitCaseActive();
    bool IsShown() const;

protected:
    void Awake() override;
    void SetShown(bool shown);
    bool BossCarries() const;
};

/// A suitcase with a second model that shows it opened while paying.
class SuitcaseSec : public Suitcase {
    ENG_TYPE(SuitcaseSec, Suitcase)

public:
    static void Reflect(eng::Reflector<SuitcaseSec>& r);

    eng::Ref<eng::Animator> AtOpenSuitcase;
    eng::Ref<eng::GameObject> openModel;

    void PlayCollectAnima() override;
    void PlaySpendAnima(bool isSpend, bool isCarry) override;

protected:
    void Awake() override;
    void ShowOpen(bool open);
};

class SlapHand : public TUnit {
    ENG_TYPE(SlapHand, TUnit)

public:
    static constexpr int LeftSound = SoundId::SlapLeft;
    static constexpr int RightSound = SoundId::SlapRight;
    // Seconds from the start of the slap until the hand is recycled.
    static constexpr float Lifetime = 0.7f;
    static void Reflect(eng::Reflector<SlapHand>& r);

    eng::Ref<eng::Animator> animator;

    void PlaySlapAnima(bool isLeft);
};

class Transportation : public TUnit {
    ENG_TYPE(Transportation, TUnit)

public:
    // Compared with UsingTransport in the player record by Boss::IsBossOnChair.
    static constexpr int ChairId = 4;
    static void Reflect(eng::Reflector<Transportation>& r);

    eng::Ref<eng::Transform> mountPoint;
    eng::Ref<eng::Animator> animator;
    eng::Ref<Boss> boss;
    eng::Ref<eng::Collider> selfCollider;
    // Holds a value only between Init and OnDeSpawn.
    std::optional<DRTransportation> dRTransportation;

    // 0 stands for a vehicle that has no row yet.
    int Id() const { return dRTransportation ? dRTransportation->Id() : 0; }

    void OnInit(PrefabPoolManager& ppm) override;
    void Init(Boss& rider, const DRTransportation& row);
    void SetMove(bool move);
    void Move(eng::Vector2 velocity, float speedRate);
    void HideCollider(bool hide);
    static eng::Vector3 GetBossLocalPos(int id);
    void PlayAnimator(const std::string& name);
    void OnDeSpawn(PrefabPoolManager& ppm) override;
};

}  // namespace RKGame
