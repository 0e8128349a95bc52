#pragma once
#include <vector>

#include "engine/Routine.h"
#include "world/Producer.h"

namespace RKGame {

class ConveyorBelt;
class Porter;
class ResourceItem;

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
    SpawnRef<TUnit> fullIcon;                     ///< shown while full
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

}  // namespace RKGame
