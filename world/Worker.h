#pragma once
// A station beside a conveyor belt: makes one goods item per cutting cycle of its animation, falls
// asleep after a while without a slap and gets a short speed-up when woken.
#include <map>
#include <set>
#include <string>

#include "data/SoundIds.h"
#include "shell/PoolPrefabBase.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"
#include "world/EffectBase.h"

namespace eng {
class Animator;
class Material;
class ParticleSystem;
class SkinnedMeshRenderer;
class Transform;
}  // namespace eng

namespace RKGame {

class ResourceItem;

enum class WorkerState { Working = 0, Idling = 1, Sleeping = 2, SpeedUp = 3 };

/// The raw-material box shown at a station; asset 40000 + the item id.
class GoodsInitBox : public TUnit {
    ENG_TYPE(GoodsInitBox, TUnit)

public:
    static constexpr int AssetBase = 40000;
    bool ReceivesUpdates() const override { return false; }
};

class Worker : public Building {
    ENG_TYPE(Worker, Building)

public:
    static constexpr int SpeedUpEffectAsset = 12009;
    static void Reflect(eng::Reflector<Worker>& r);

    Worker();

    // Set in the template.
    float originSpeed = 1;
    float speedUpRate = 2;
    float workingDuration = 5;  ///< -1: never sleeps
    float speedUpDuration = 2;
    int createItemId = 0;
    eng::Ref<eng::Transform> boxPosition;
    eng::Ref<eng::Animator> animator;

    SpawnRef<TUnit> box;
    eng::Ref<ConveyorBelt> conveyorBelt;
    float workingSpeed = 0;
    WorkerState curWorkerState = WorkerState::Working;
    float lastTouchFishTimeStamp = 0;  ///< unpaused seconds since the last slap or spawn
    float startSpeedUpTimeStamp = 0;   ///< unpaused seconds since the last slap
    bool pausing = false;
    std::map<WorkerState, std::set<WorkerState>> transformableStates;

    WorkerState CurWorkerState() const { return curWorkerState; }
    float SpeedIncrease() const;

    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
    void OnUpdate(float delta) override;
    void Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) override;
    void OnRelativeBuildingsEnough() override;
    void StopWorking() override { FreshSpeed(false); }

    virtual void OnWorkerStateChanged() {}
    /// True when the slap woke the worker.
    virtual bool HitWorker(bool left);
    virtual void OnCuttingFinish();
    void OnCuttingStart();

    void FreshSpeed(bool isFoceStop);
    void SetSpeed(float speed);
    void PauseWorking(bool pause);
    void ChangeWorkingState(WorkerState workerState);
    bool CheckCanTransform(WorkerState to) const;

    /// Name the tutorial's first-sleeping-worker pointer knows this worker by.
    std::string GuideName() const;

protected:
    /// The made item, placed at the box; null when the row or the template is missing.
    TUnit* MakeItem(eng::Transform* parent, eng::Vector3 position, eng::Vector3 eular, bool local);
    void ShowBox(bool show);
};

class WorkerSkin;

/// The human worker: a tinted skin, a sleep effect and sleep music.
class Employee : public Worker {
    ENG_TYPE(Employee, Worker)

public:
    static constexpr int ZzzEffectAsset = 12008;
    static constexpr int SleepMusic = SoundId::SleepMusic;
    static constexpr const char* SleepGroup = "SleepBGMusic";

    std::shared_ptr<eng::Material> workerSkinMat;  ///< this worker's own copy of "skin"
    SpawnRef<EffectBase> zzzEffect;

    void OnInit(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
    void OnWorkerStateChanged() override;
    bool HitWorker(bool left) override;

    void ShowZzzEffect(bool show);
    void SetSleepSoundPlay(bool play);
    /// Sleeping workers of every active belt.
    static int SleepingWorkerCount();
};

/// A machine station that holds the made item in its hand before placing it.
class RoboticArm : public Worker {
    ENG_TYPE(RoboticArm, Worker)

public:
    static void Reflect(eng::Reflector<RoboticArm>& r);

    eng::Ref<eng::Transform> handPoint;
    SpawnRef<ResourceItem> goodsOnBelt;

    void OnRelativeBuildingsEnough() override;
    void OnCuttingFinish() override;
    void OnPutOnBelt();
};

/// On the worker's model: forwards the animation events.
class WorkerSkin : public eng::Component {
    ENG_TYPE(WorkerSkin, eng::Component)

public:
    static void Reflect(eng::Reflector<WorkerSkin>& r);
    eng::Ref<Worker> worker;
    eng::Ref<eng::SkinnedMeshRenderer> body;
    bool ReceivesUpdates() const override { return false; }
    void OnCuttingFinish() {
        if (Worker* w = worker.get()) w->OnCuttingFinish();
    }
    void OnCuttingStart() {
        if (Worker* w = worker.get()) w->OnCuttingStart();
    }
};

class RoboticArmSkin : public eng::Component {
    ENG_TYPE(RoboticArmSkin, eng::Component)

public:
    static void Reflect(eng::Reflector<RoboticArmSkin>& r);
    eng::Ref<RoboticArm> worker;
    bool ReceivesUpdates() const override { return false; }
    void OnCuttingFinish() {
        if (RoboticArm* w = worker.get()) w->OnCuttingFinish();
    }
    void OnCuttingStart() {
        if (RoboticArm* w = worker.get()) w->OnCuttingStart();
    }
    void OnPutOnBelt() {
        if (RoboticArm* w = worker.get()) w->OnPutOnBelt();
    }
};

class Encouraging : public Building {
    ENG_TYPE(Encouraging, Building)

public:
    float speedUpRate = 1.05f;
};
class Manager : public Encouraging {
    ENG_TYPE(Manager, Encouraging)
};

/// On a walking manager's model: answers its animation events.
class ManagerWalkingEvent : public eng::Component {
    ENG_TYPE(ManagerWalkingEvent, eng::Component)

public:
    static void Reflect(eng::Reflector<ManagerWalkingEvent>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::ParticleSystem> shout;

    void StartWalking();
    void StopWalking();
    void OnShout();
};

}  // namespace RKGame
