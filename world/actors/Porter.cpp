/*
 * Forwards a carrier's goods operations to its CarryItemHelper, which holds the stack. Calls that
 * change the stack go through Helper(), which finds the component on demand, while const reads use
 * only the cached reference. Without a helper, changes do nothing and results are false, null,
 * zero or empty.
 */
#include "world/actors/Porter.h"

#include "world/actors/CarryItemHelper.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "world/Building.h"
#include "world/ResourceItem.h"

namespace RKGame {

void Porter::Reflect(eng::Reflector<Porter>& r) {
    r.Field("collectPoint", &Porter::collectPoint);
    r.Field("carryItemHelper", &Porter::carryItemHelper);
}

CarryItemHelper* Porter::Helper() {
    if (!carryItemHelper) carryItemHelper = GetComponent<CarryItemHelper>();
    return carryItemHelper.get();
}

std::vector<ResourceItem*> Porter::resourceItems() const {
    // Const, so it cannot call Helper(): until the reference is set, the list reads as empty even
    // if the component exists.
    auto* helper = carryItemHelper.get();
    return helper ? helper->resourceItems() : std::vector<ResourceItem*>{};
}

void Porter::SetResourceItems(const std::vector<ResourceItem*>& items) {
    if (auto* helper = Helper()) helper->SetResourceItems(items);
}

int Porter::ItemCount() const {
    auto* helper = carryItemHelper.get();
    return helper ? helper->Count() : 0;
}

bool Porter::AddItem(ResourceItem& item) {
    auto* helper = Helper();
    return helper && helper->AddItem(item, false);
}

ResourceItem* Porter::ReduceReceiveItem(const DRItem& row) {
    auto* helper = Helper();
    return helper ? helper->ReduceReceiveItem(row) : nullptr;
}

ResourceItem* Porter::ReduceStackItem(ItemCollectType type) {
    auto* helper = Helper();
    return helper ? helper->ReduceStackItem(type) : nullptr;
}

void Porter::ClearItems() {
    if (auto* helper = Helper()) helper->ClearItems(true);
}

void Porter::OnInit(PrefabPoolManager& ppm) {
    TUnit::OnInit(ppm);
    // Fills the reference early, so the const getters work before the first changing call.
    Helper();
}

void Porter::OnSpawn(PrefabPoolManager& ppm) {
    TUnit::OnSpawn(ppm);
    if (auto* helper = Helper()) helper->Init();
}

void Porter::DoRecycle() {
    if (recyled) return;
    // Base recycling runs first, so the action receives a porter that has already been through it.
    TUnit::DoRecycle();
    // Copied first: the action may clear itself.
    if (auto action = OnRecycleAction) action(*this);
}

}  // namespace RKGame
