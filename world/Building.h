#pragma once
// The building base: its saved record, the layout record that placed it, and the wiring to the
// buildings it works with; and the production line's producers, storages and belts.
#include <functional>
#include <memory>
#include <vector>

#include "data/records/BuildingProxy.h"
#include "engine/Routine.h"
#include "shell/EventManager.h"
#include "shell/PoolPrefabBase.h"
#include "tween/Tween.h"
#include "world/LevelConfig.h"
#include "world/TUnit.h"

namespace eng {
class MeshRenderer;
}

namespace RKGame {

class Building : public TUnit {
    ENG_TYPE(Building, TUnit)

public:
    static void Reflect(eng::Reflector<Building>& r);

    int buildingId = 0;
    std::shared_ptr<BuildingData> buildingData;  ///< shared with the building record
    BuildingPoolTransform buildingPoolTransform;
    std::vector<eng::Ref<Building>> relativeBuildings;
    bool addedEventListener = false;

    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

    virtual void Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config);
    virtual void OnRelativeBuildingsEnough() {}
    virtual void OnRelativeBuildingAdd(Building& building);
    virtual void StopWorking() {}

    /// Finds the related buildings among the live ones; listens for later ones while some are missing.
    void SetRelativeBuildings();
    void OnBuildingCreated(const EventArgs& args);

    /// Related ids before the first -1.
    int RequiredRelativeCount() const;

    static constexpr int UnlockEffectId = 12005;
    static constexpr float UnlockGrowSeconds = 0.5f;
    /// The unlock show of a model: it grows back to full size with the appear effect at its place.
    static void GrowInWithEffect(eng::Transform& model);

protected:
    void OnDestroy() override;

private:
    void StopListening();
};

class ConveyorBelt;
class Porter;
class ResourceItem;
class Worker;

/// Stores items in a grid and keeps their counts in its saved record.
class Producer : public Building {
    ENG_TYPE(Producer, Building)

public:
    static void Reflect(eng::Reflector<Producer>& r);
    static constexpr float itemGapDistance = 0.05f;
    /// The most goods a saved count rebuilds when the capacity is smaller, whatever the record says.
    static constexpr int MaxRestoredItems = 400;

    int baseCapacity = 40;
    std::vector<SpawnRef<ResourceItem>> resourceItems;  ///< bottom first; the last is the top
    eng::Ref<eng::Transform> storageStartPoint;
    eng::Vector2 restoreArea{1, 1};  ///< columns, rows of one layer
    eng::Vector3 ItemSize{1, 0, 0.8f};

    virtual int capacity() const { return baseCapacity; }
    virtual bool CheckFull();

    void Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) override;
    /// Local position in the grid of the item at `index`.
    eng::Vector3 GetResourceItemPosition(int index) const;
    /// False (and the item recycled) when full.
    bool AddItem(ResourceItem& item);
    void OnItemLeave(int index);
    int ItemCount() const { return static_cast<int>(resourceItems.size()); }

protected:
    /// Counts of the record: +1 or -1 for the item id (saved).
    void CountItem(int itemId, int change);
    eng::Transform* GridRoot() const;
    std::function<void(int)> LeaveCallback();
};

/// The producer at the end of a line: a full storage pauses its belts; carriers standing inside take
/// its goods one per physics step.
class GoodsStorage : public Producer {
    ENG_TYPE(GoodsStorage, Producer)

public:
    static constexpr const char* TAG = "GoodsStorage";
    static constexpr int InfiniteStackPropAsset = 401;
    static constexpr float InterstitialDelay = 1.0f;
    static constexpr const char* InterstitialPlacement = "get_items";

    std::vector<eng::Ref<ConveyorBelt>> conveyorBelts;
    SpawnRef<TUnit> fullIcon;  ///< shown while full
    std::vector<SpawnRef<Porter>> portersInside;  ///< in the order they entered
    eng::RoutineHandle delayedAd;

    bool IsAiPorterLocked() const { return isAiPorterLocked; }
    void SetAiPorterLocked(bool locked) { isAiPorterLocked = locked; }

    int capacity() const override;
    bool CheckFull() override;
    void OnRelativeBuildingAdd(Building& building) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
    void TriggerEnter(eng::Collider& other) override;
    void TriggerStay(eng::Collider& other) override;
    void TriggerExit(eng::Collider& other) override;
    /// An item coming off a belt: offered to the carriers inside, else stored (or recycled when full).
    void ReceiveItem(ResourceItem& item);
    void HideFullIcon();
    /// Sum of the saved counts.
    int GetResourceItemsCount() const;
    /// Forgets a carrier recycled while inside.
    void OnPorterRecycle(Porter& porter);
    void FreshFillQuad() {}
    bool HasPorterInside(const Porter& porter) const;

    /// The carrier behind a collider that may deal with storages: tagged "Player" or "AIPorter".
    static Porter* DealingPorter(eng::Collider& other);

protected:
    void OnDestroy() override;

private:
    eng::Routine DelayShowInterstitial();
    void StopDelayedAd();
    void OfferInfiniteStack();

    bool isAiPorterLocked = false;
};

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
