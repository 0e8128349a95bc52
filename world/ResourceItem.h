#pragma once
// One goods item on the floor: made by a worker, carried by a belt, stacked in a storage, taken by a
// carrier. It carries its row of the "Item" table.
#include <functional>
#include <optional>

#include "data/DRItem.h"
#include "shell/PoolPrefabBase.h"
#include "world/TUnit.h"

namespace RKGame {

class ConveyorBelt;

enum class ItemCollectType { Receive = 1, Stack = 2, Gear = 3 };

class ResourceItem : public TUnit {
    ENG_TYPE(ResourceItem, TUnit)

public:
    static void Reflect(eng::Reflector<ResourceItem>& r);

    bool inPlace = false;
    std::function<void(int)> OnLeaveProducer;  ///< set by the storage that holds the item
    int indexInProducer = -1;                  ///< -1 while no storage holds it
    bool canSeeThrough = true;
    std::optional<DRItem> drItem;
    SpawnRef<ConveyorBelt> belt;

    int itemId() const { return drItem ? drItem->Id() : 0; }
    int transformItemId() const { return drItem ? drItem->TransformItemId() : -1; }
    int itemPrice() const { return drItem ? drItem->Price() : 0; }
    ItemCollectType itemCollectType() const { return static_cast<ItemCollectType>(drItem ? drItem->Type() : 0); }
    ConveyorBelt* conveyorBelt() const { return belt.get(); }

    virtual void SetConveyorBelt(ConveyorBelt* b);
    virtual void LeaveConveyorBelt();
    virtual float GetItemHeight() const { return drItem ? drItem->ItemSize().y : 0.f; }

    void Init(const DRItem& row);
    void InitInBuilding() { SetColliderEnabled(true); }
    /// Taken by a holder: leaves the storage that held it.
    void OnCollected();
    bool IsInsideProducer() const { return indexInProducer != -1; }

    void OnDeSpawn(PrefabPoolManager& ppm) override;
    void DoRecycle() override;

private:
    void SetColliderEnabled(bool enabled);
};

}  // namespace RKGame
