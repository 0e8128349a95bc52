#include "world/ResourceItem.h"

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "tween/Tween.h"
#include "world/Building.h"

namespace RKGame {

void ResourceItem::Reflect(eng::Reflector<ResourceItem>& r) { r.Field("canSeeThrough", &ResourceItem::canSeeThrough); }

void ResourceItem::Init(const DRItem& row) {
    drItem = row;
    tween::KillAll(gameObject());
}

void ResourceItem::SetColliderEnabled(bool enabled) {
    if (auto* c = GetComponent<eng::Collider>()) c->set_enabled(enabled);
}

void ResourceItem::SetConveyorBelt(ConveyorBelt* b) { belt = b; }

void ResourceItem::LeaveConveyorBelt() {
    if (ConveyorBelt* b = belt.get()) b->OnUnitLeave(*this);
    belt.reset();
}

void ResourceItem::OnCollected() {
    SetColliderEnabled(false);
    const int index = indexInProducer;
    indexInProducer = -1;
    if (auto leave = OnLeaveProducer) leave(index);
}

void ResourceItem::OnDeSpawn(PrefabPoolManager& ppm) {
    TUnit::OnDeSpawn(ppm);
    SetColliderEnabled(true);
    OnLeaveProducer = nullptr;
    indexInProducer = -1;
    belt.reset();
    inPlace = false;
}

void ResourceItem::DoRecycle() {
    TUnit::DoRecycle();
    tween::KillAll(gameObject());
}

}  // namespace RKGame
