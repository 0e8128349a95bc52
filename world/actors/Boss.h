#pragma once
// The boss, the player's character: walks where the joystick points, carries the stack, shows the
// money suitcase, rides a vehicle and slaps sleeping workers awake.
#include <cstdint>
#include <string>

#include "world/actors/Porter.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/Fsm.h"

namespace eng {
class Animator;
class Collider;
class Rigidbody;
class Transform;
class GameObject;
}  // namespace eng

namespace RKGame {

class Boss;
class BossContorl;
class Suitcase;
class Transportation;
class Worker;
class CarryProgressBar;

enum class BossState {
    BossIdleState = 0,
    BossMoveState = 1,
    TakeLiftState = 2,
    HitWorkerState = 3,
    BossTransportState = 4
};
const char* BossStateName(BossState s);

enum class BossSpState : int32_t { CarryState = 2, CollectState = 4, SpendState = 8 };

class Boss : public Porter {
    ENG_TYPE(Boss, Porter)

public:
    static constexpr int InfiniteStackSeconds = 180;
    static void Reflect(eng::Reflector<Boss>& r);

    float speedRate = 1;
    float maxSpeed = 35;
    eng::Vector2 velocity{0, 0};
    eng::Ref<BossContorl> bossContorl;
    eng::Ref<eng::GameObject> dustEffect;
    eng::Ref<eng::Collider> selfCollider;
    eng::Ref<eng::Rigidbody> selfRigidbody;
    bool isEnterInfiniteStackMode = false;

    /// Steering input: any non-zero vector walks at full speed in its direction; zero stops.
    void SetVelocity(eng::Vector2 v);
    /// One physics step of movement.
    void Move();

    Transportation* curTransportation() const;
    void SetCurTransportation(Transportation* vehicle);

    bool AddItem(ResourceItem& item) override;
    ResourceItem* ReduceReceiveItem(const DRItem& row) override;
    ResourceItem* ReduceStackItem(ItemCollectType type) override;
    void ClearItems() override;

    void SpendMoney(bool set);
    void CollectMoney();
    void HideCollider(bool hide);
    /// Carries without a capacity limit for the timed endless-stack reward.
    void EnterInfiniteStackMode();
    /// The vehicle in use in the player record is the chair.
    static bool IsBossOnChair();

    BossContorl* Controller();

    void OnInit(PrefabPoolManager& ppm) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnUpdate(float delta) override;
    void DoRecycle() override;
    void TriggerStay(eng::Collider& other) override;

private:
    CarryProgressBar* Bar() const;
    SpawnRef<Transportation> m_curTransportation;
};

}  // namespace RKGame
