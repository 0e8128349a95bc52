#pragma once
#include <vector>

#include "tween/Tween.h"
#include "world/Building.h"

namespace eng {
class MeshRenderer;
}

namespace RKGame {

class Worker;

/// Carries goods from its workers to the storage at its end.
class ConveyorBelt : public Building {
    ENG_TYPE(ConveyorBelt, Building)

public:
    static void Reflect(eng::Reflector<ConveyorBelt>& r);
    static constexpr float JoinSeconds = 0.3f;
    static constexpr float RideHeight = 0.75f;

    float originSpeed = 1;
    float CurrentSpeed = 1;  ///< running speed before pausing; each refresh builds on it
    std::vector<SpawnRef<TUnit>> itemsOnBelt;
    std::vector<SpawnRef<Worker>> workers;  ///< of their current life
    float workingSpeed = 0;
    eng::Vector3 layoutScale{1, 1, 1};

    bool pausing() const { return pausing_; }
    const std::vector<SpawnRef<Worker>>& Workers() const { return workers; }
    void AddWorker(Worker& worker);

    eng::Ref<eng::MeshRenderer> beltRenderer;  ///< the child mesh "Conveyor belt"
    tween::Tween scrollTween;

    /// The layout scale, given before Init: the belt texture keeps its size on belts of any length.
    virtual void InitScale(eng::Vector3 scale);
    void PauseWorking(bool pause);
    void StopWorking() override { PauseWorking(true); }
    void FreshSpeed();
    void SetSpeed(float speed);

    void PutOnBelt(TUnit& item);
    void PutOnBeltImediately(TUnit& item);
    void OnUnitLeave(TUnit& unit);
    bool Carries(const TUnit& unit) const;

    void OnInit(PrefabPoolManager& ppm) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
    void OnUpdate(float delta) override;
    void TriggerEnter(eng::Collider& other) override;

private:
    bool pausing_ = false;
};

}  // namespace RKGame
