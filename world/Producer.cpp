/*
 * Keeps a building's goods as a stack of grid layers and its saved counts in step with them. Init
 * rebuilds the stack from the record, AddItem puts an item on top, and the callback given to each
 * stored item leads to OnItemLeave when it goes. The list position is the key to it all: it
 * decides the place in the grid and is stored in the item as indexInProducer, so the two must stay
 * equal.
 */
#include <algorithm>

#include "data/records/BuildingProxy.h"
#include "data/records/FactoryImprovementProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "tween/Tween.h"
#include "world/Producer.h"
#include "world/ItemConverter.h"
#include "world/ResourceItem.h"
#include "world/UnitCreator.h"
#include "world/actors/Porter.h"
#include "services/TLog.h"
#include "world/GameManager.h"
#include "world/RewardedPropsManager.h"

namespace RKGame {

void Producer::Reflect(eng::Reflector<Producer>& r) {
    r.Field("baseCapacity", &Producer::baseCapacity)
        .Field("storageStartPoint", &Producer::storageStartPoint)
        .Field("restoreArea", &Producer::restoreArea);
}

eng::Transform* Producer::GridRoot() const { return storageStartPoint ? storageStartPoint.get() : transform(); }

eng::Vector3 Producer::GetResourceItemPosition(int index) const {
    // At least one column and row, since both the remainder and the division below would fail on
    // zero.
    const int cols = std::max(1, static_cast<int>(restoreArea.x));
    const int rows = std::max(1, static_cast<int>(restoreArea.y));
    const int r = index % (cols * rows);
    const int row = r / cols;
    const int col = r - row * cols;
    float height = 0;
    const int below = index - static_cast<int>(restoreArea.x * restoreArea.y);
    if (below >= 0 && below < ItemCount())
        if (ResourceItem* item = resourceItems[below].get())
            height = item->transform()->localPosition().y + item->GetItemHeight() + itemGapDistance;
    return {(ItemSize.x + itemGapDistance) * static_cast<float>(col), height,
            (ItemSize.z + itemGapDistance) * static_cast<float>(rows - 1 - row)};
}

void Producer::Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) {
    Building::Init(std::move(data), config);
    // Must be empty before the rebuild, because ItemCount() serves as the index of the next item.
    resourceItems.clear();
    if (buildingData) {
        const auto& types = buildingData->resourceType();
        const auto& counts = buildingData->resourceCount();
        if (types.size() != counts.size())
            GameLog("Producer").Error("mismatched saved counts of building {0}", buildingId);
        auto* tables = GameEntry::DataTable();
        auto* items = tables ? tables->GetDataTable<DRItem>() : nullptr;
        for (size_t i = 0; i < std::min(types.size(), counts.size()); ++i) {
            const DRItem* row = items ? items->GetDataRow(types[i]) : nullptr;
            if (!row) {
                GameLog("Producer").Error("no item row {0}", types[i]);
                continue;
            }
            // A count a little above capacity is restored as saved; a damaged or tampered one must not
            // build millions of units.
            const int room = std::max(0, std::max(capacity(), MaxRestoredItems) - ItemCount());
            // With capacity 40 the bound is 400, so after 30 restored items the room is 370.
            if (counts[i] > room) {
                GameLog("Producer")
                    .Warning("saved count {0} of item {1} in building {2} is more than fits; keeping {3}", counts[i],
                             types[i], buildingId, room);
                if (auto* floor = ProxyManager::BuildingProxy()) floor->SetResourceCount(*buildingData, i, room);
            }
            for (int n = 0; n < counts[i]; ++n) {
                TUnit* unit = UnitCreator::Instance().CreateUnit(row->ItemAssetId(), GridRoot(),
                                                                 GetResourceItemPosition(ItemCount()), {0, 0, 0},
                                                                 {1, 1, 1}, true, false);
                auto* item = dynamic_cast<ResourceItem*>(unit);
                // A unit of another kind is handed back, and the rest of this type is skipped, as
                // the same asset would give the same result.
                if (!item) {
                    if (unit) unit->DoRecycle();
                    break;
                }
                // Done by hand and not through AddItem, which would count goods the record already
                // includes and recycle those above capacity.
                item->OnLeaveProducer = LeaveCallback();
                item->Init(*row);
                item->SetColliderEnabled(false);
                item->indexInProducer = ItemCount();
                resourceItems.emplace_back(item);
            }
        }
    }
    if (storageStartPoint) {
        // Centres the grid on its parent: 2 columns give (2 * 1.05 - 0.05) / 2 - 0.5 = 0.525, so
        // they stand at -0.525 and 0.525. The items move along, being children of this point.
        const float x = restoreArea.x, y = restoreArea.y, g = itemGapDistance;
        storageStartPoint->set_localPosition({-((x * (ItemSize.x + g) - g) / 2 - ItemSize.x / 2), 0.14f,
                                              -((y * (ItemSize.z + g) - g) / 2 - ItemSize.z / 2)});
    }
    CheckFull();
}

std::function<void(int)> Producer::LeaveCallback() {
    // Only the life of the producer that stored the item is told.
    return [self = SpawnRef<Producer>(this)](int index) {
        if (Producer* p = self.get()) p->OnItemLeave(index);
    };
}

bool Producer::CheckFull() { return ItemCount() >= capacity(); }

void Producer::CountItem(int itemId, int change) {
    BuildingProxy* floor = ProxyManager::BuildingProxy();
    if (buildingData && floor) floor->ChangeResourceCount(*buildingData, itemId, change);
}

// After false the item has been recycled and the caller must not use it. On success it counts as
// stored at once, though it takes 0.3 seconds to reach its place.
bool Producer::AddItem(ResourceItem& item) {
    if (ItemCount() >= capacity()) {
        item.DoRecycle();
        return false;
    }
    const int index = ItemCount();
    item.transform()->SetParent(GridRoot(), true);
    item.OnLeaveProducer = LeaveCallback();
    item.indexInProducer = index;
    item.SetColliderEnabled(false);
    const eng::Vector3 target = GetResourceItemPosition(index);
    resourceItems.emplace_back(&item);
    eng::Transform* t = item.transform();
    // Leftover tweens from the item's earlier movement would pull against the two new ones.
    tween::KillAll(t);
    tween::LocalMove(t, target, 0.3f).SetTarget(t);
    tween::LocalRotate(t, {0, 0, 0}, 0.3f).SetTarget(t);
    CountItem(item.itemId(), 1);
    CheckFull();
    return true;
}

// The count is lowered before the entry is erased, while the item id can still be read. Clearing
// the callback keeps the item from reporting an old index here later.
void Producer::OnItemLeave(int index) {
    if (index < 0 || index >= ItemCount()) {
        GameLog("Producer").Error("no stored item at {0}", index);
        return;
    }
    ResourceItem* item = resourceItems[static_cast<size_t>(index)].get();
    if (item) {
        CountItem(item->itemId(), -1);
        item->OnLeaveProducer = nullptr;
    }
    resourceItems.erase(resourceItems.begin() + index);
    // Keep the stored indices equal to list positions should one leave from below the top.
    for (int i = index; i < ItemCount(); ++i)
        if (ResourceItem* rest = resourceItems[static_cast<size_t>(i)].get()) rest->indexInProducer = i;
    CheckFull();
}

}  // namespace RKGame
