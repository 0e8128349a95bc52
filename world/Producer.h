#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "world/Building.h"

namespace RKGame {

class ResourceItem;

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

}  // namespace RKGame
