#pragma once
// Base of every carrier (the boss, AI porters). Buildings give and take goods only through the four
// virtual operations below.
#include <functional>
#include <vector>

#include "engine/Object.h"
#include "shell/PoolPrefabBase.h"
#include "world/TUnit.h"

namespace eng {
class Transform;
}

namespace RKGame {

class CarryItemHelper;
class DRItem;
class ResourceItem;
enum class ItemCollectType;

class Porter : public TUnit {
    ENG_TYPE(Porter, TUnit)

public:
    static void Reflect(eng::Reflector<Porter>& r);

    eng::Ref<eng::Transform> collectPoint;         ///< where money flies to and where spent money starts
    std::function<void(Porter&)> OnRecycleAction;  ///< set by a storage while the carrier stands in it
    eng::Ref<CarryItemHelper> carryItemHelper;     ///< the stack component on the same object

    /// The carried goods, bottom first (entries whose item went back to its pool are dropped on read).
    std::vector<ResourceItem*> resourceItems() const;
    void SetResourceItems(const std::vector<ResourceItem*>& items);
    int ItemCount() const;

    /// Stacks the item; false when refused (full, or the stack does not take that kind).
    virtual bool AddItem(ResourceItem& item);
    /// A unit of the row's money, made at the boss's collect point; null inside the cool-down or
    /// without a positive count in the inventory. The inventory is not changed.
    virtual ResourceItem* ReduceReceiveItem(const DRItem& row);
    /// Takes the topmost item of that collect type off the stack; null inside the cool-down or when none.
    virtual ResourceItem* ReduceStackItem(ItemCollectType type);
    /// Drops everything carried.
    virtual void ClearItems();

    void OnInit(PrefabPoolManager& ppm) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void DoRecycle() override;

protected:
    /// The stack component, looked up on the object when the reference is not set.
    CarryItemHelper* Helper();
};

}  // namespace RKGame
