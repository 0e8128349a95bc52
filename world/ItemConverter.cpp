/*
 * Swaps an item that enters the trigger for the one its transformItemId names, keeping parent,
 * position, rotation and belt. Convert creates the replacement before it retires the old item, so
 * a failed lookup or creation leaves the old one as it was. The file also holds how goods let go
 * of their belt and how the full icon pulses.
 */
#include "world/ItemConverter.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "tween/Tween.h"
#include "world/ResourceItem.h"
#include "world/UnitCreator.h"

namespace RKGame {

void ItemConverter::Reflect(eng::Reflector<ItemConverter>& r) {
    r.Field("left", &ItemConverter::left)
        .Field("right", &ItemConverter::right)
        .Field("animator", &ItemConverter::animator);
}

void ItemConverter::TriggerEnter(eng::Collider& other) {
    if (auto* item = other.GetComponent<ResourceItem>()) Convert(*item);
}

// An id of -1 marks an item that turns into nothing else.
TUnit* ItemConverter::Convert(ResourceItem& item) {
    // Items held by a storage are not the converter's business.
    if (item.IsInsideProducer() || item.transformItemId() == -1) return nullptr;
    auto* tables = GameEntry::DataTable();
    auto* items = tables ? tables->GetDataTable<DRItem>() : nullptr;
    const DRItem* row = items ? items->GetDataRow(item.transformItemId()) : nullptr;
    if (!row) {
        GameLog("ItemConverter").Error("no item row {0}", item.transformItemId());
        return nullptr;
    }
    eng::Transform* old = item.transform();
    TUnit* made = UnitCreator::Instance().CreateUnit(row->ItemAssetId(), old->parent(), old->position(),
                                                     old->eulerAngles(), {1, 1, 1}, false, false);
    if (!made) return nullptr;
    if (auto* fresh = dynamic_cast<ResourceItem*>(made)) {
        fresh->Init(*row);
        fresh->InitInBuilding();
    }
    // The belt is read from the old item, so the replacement has to go on before the old one
    // leaves.
    if (ConveyorBelt* belt = item.conveyorBelt()) belt->PutOnBeltImediately(*made);
    item.LeaveConveyorBelt();
    TriggerProduce();
    item.DoRecycle();
    return made;
}

void ItemConverter::TriggerProduce() {
    if (animator) animator->SetTrigger("Produce");
    if (left) left->Play();
    if (right) right->Play();
}

void GoodsOnBelt::Reflect(eng::Reflector<GoodsOnBelt>& r) { r.Field("ItemId", &GoodsOnBelt::ItemId); }

// Tells the belt before forgetting it; a second call finds no belt and does nothing.
void GoodsOnBelt::LeaveConveyorBelt() {
    if (ConveyorBelt* belt = m_belt.get()) belt->OnUnitLeave(*this);
    m_belt.reset();
}

void GoodsOnBelt::OnDeSpawn(PrefabPoolManager& ppm) {
    TUnit::OnDeSpawn(ppm);
    // Only drops the reference without telling the belt, which is why Convert calls
    // LeaveConveyorBelt before DoRecycle.
    m_belt.reset();
}

void ProducerFullIcon::OnInit(PrefabPoolManager& ppm) {
    TUnit::OnInit(ppm);
    eng::Transform* t = transform();
    // Loop count -1 repeats without end: one second towards 1.1, one second back.
    tween::Scale(t, 1.1f, 1.0f).SetLoops(-1, tween::LoopType::Yoyo).SetTarget(t);
}

}  // namespace RKGame
