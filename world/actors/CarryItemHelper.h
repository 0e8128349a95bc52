#pragma once
// The visible stack a carrier holds. Items fly up one by one and land bottom first; the boss's stack
// sways while he walks and mirrors his load in the inventory record so a new boss instance rebuilds it.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "shell/PoolPrefabBase.h"

namespace eng {
class Animator;
class Transform;
}  // namespace eng

namespace RKGame {

class DRItem;
class ResourceItem;
enum class ItemCollectType;

class CarryItemHelper : public eng::Component {
    ENG_TYPE(CarryItemHelper, eng::Component)

public:
    static constexpr int64_t StackCDms = 100;   ///< between goods give-ups
    static constexpr int64_t ReceiveCDms = 10;  ///< between money gives
    static constexpr int PayCoinBatch = 10;     ///< coins the pool grows by when paying finds none free
    static constexpr int BossCapacity = 20;
    /// The most goods a saved stack rebuilds, whatever the record says.
    static constexpr int MaxRestoredStack = 400;
    static constexpr float itemGapDistance = 0.03f;
    static constexpr int LandEffect = 12004;

    static void Reflect(eng::Reflector<CarryItemHelper>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<eng::Transform> liftPoint;         ///< base of the stack; landed items are its children
    eng::Ref<eng::Animator> liftPointAnimator;  ///< gets "Collected" when an item lands
    int m_capacity = 30;
    int64_t startTimeStamp = 0;  ///< Unix ms of the last give (goods or money)
    bool moving = false;
    bool leaning = false;

    int capacity() const { return m_capacity; }
    void SetCapacity(int c) { m_capacity = c; }
    int Count() const;
    bool IsFull() const { return Count() >= m_capacity; }

    /// The carried items, bottom first; entries whose item went back to its pool are dropped.
    std::vector<ResourceItem*> resourceItems() const;
    void SetResourceItems(const std::vector<ResourceItem*>& items);

    /// A new empty list.
    void Init();
    /// Rebuilds the stack from the inventory record (goods entries, in the record's order).
    void InitItems();
    bool AddItem(ResourceItem& item, bool ignoreCapcity);
    ResourceItem* ReduceStackItem(ItemCollectType type);
    ResourceItem* ReduceReceiveItem(const DRItem& row);
    /// Recycles every carried item; with clearData the inventory's goods counts go to 0 as well.
    void ClearItems(bool clearData);

    /// Starts or stops the walking sway.
    void Move();
    void Stop();

    virtual bool IsCanAddItem(ResourceItem& item) {
        (void)item;
        return true;
    }
    virtual void OnItemAdded(ResourceItem& item);
    virtual void MoveItemToPosition(ResourceItem& item);
    virtual eng::Vector3 GetResourceItemPosition(int index) const;
    /// Whether give-ups change the inventory record (the boss's stack does).
    virtual bool MirrorsInventory() const { return true; }

    /// The routines, public for their owners and tests.
    eng::Routine MoveItem(SpawnRef<ResourceItem> item);
    eng::Routine LeanFromAngleToAngle(float to);
    eng::Routine LeanToAngle(float angle);

    /// The local x-angle of the second item, in (-180, 180]; 0 with fewer than two items.
    float SecondItemTilt() const;
    /// The sway targets from `from` to `to` (the angles LeanFromAngleToAngle passes through).
    static std::vector<float> SwayTargets(float from, float to);
    /// The ease of one sway step i (0..9), from 0 toward 1000.
    static float SwayStep(int i);

protected:
    void OnDestroy() override;
    void Prune() const;
    eng::Transform* LiftPoint() const;
    void RestartLean(float to, bool fromAngle);
    /// True while the cool-down since the last give runs; a clock that went back ends it.
    bool InCoolDown(int64_t cdMs) const;

    mutable std::vector<SpawnRef<ResourceItem>> items_;
    eng::RoutineHandle lean;
};

}  // namespace RKGame
