/*
 * Stacks the goods an AI porter carries and decides what may join the stack. The first item placed
 * fixes carryType_, which IsCanAddItem then checks until the porter clears it on handing over its
 * last item. Slot positions are computed from the heights of the items below, so placing one item
 * and laying out the whole stack again share GetResourceItemPosition.
 */
#include "world/actors/AICarryItemHelper.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "tween/Tween.h"
#include "world/Building.h"
#include "world/EffectBase.h"
#include "world/ResourceItem.h"
#include "world/UnitCreator.h"

namespace RKGame {

void AICarryItemHelper::Reflect(eng::Reflector<AICarryItemHelper>& r) {
    r.Field("aiPorterOwner", &AICarryItemHelper::aiPorterOwner);
}

bool AICarryItemHelper::IsResCarItem(const ResourceItem& item) {
    return item.itemCollectType() == ItemCollectType::Gear;
}

// With no type fixed yet anything is accepted; afterwards gears and other goods exclude each
// other.
bool AICarryItemHelper::IsCanAddItem(ResourceItem& item) {
    switch (carryType_) {
        case CarryType::CarItem: return IsResCarItem(item);
        case CarryType::OtherItem: return !IsResCarItem(item);
        case CarryType::None: return true;
    }
    return true;
}

// Sums the heights of the items under slot index. On a cart only slots of the same parity count:
// slot 4 rests on items 0 and 2, slot 3 on item 1 alone.
eng::Vector3 AICarryItemHelper::GetResourceItemPosition(int index) const {
    Prune();
    const int n = std::min(index, static_cast<int>(items_.size()));
    if (pushCartLevel == 0) {
        float y = 0;
        for (int i = 0; i < n; ++i) y += items_[static_cast<size_t>(i)].get()->GetItemHeight();
        return {0, y, 0};
    }
    // Two columns on the cart: even slots at the front, odd ones behind.
    float y = 0;
    for (int i = index % 2; i < n; i += 2) y += items_[static_cast<size_t>(i)].get()->GetItemHeight();
    return {0, y - 0.75f, index % 2 == 0 ? 1.6f : 0.75f};
}

void AICarryItemHelper::MoveItemToPosition(ResourceItem& item) {
    carryType_ = IsResCarItem(item) ? CarryType::CarItem : CarryType::OtherItem;
    eng::Transform* lift = LiftPoint();
    Prune();
    eng::Component* reference = items_.empty() ? static_cast<eng::Component*>(lift) : items_.back().get();
    eng::Ref<eng::Transform> body = reference->GetComponent<eng::Rigidbody>()
                                        ? reference->GetComponent<eng::Rigidbody>()->transform()
                                        : reference->transform();
    eng::Transform* t = item.transform();
    // Parenting comes before the tweens, because their targets are local to the lift point.
    t->SetParent(lift, true);
    const int index = static_cast<int>(items_.size()) - 1;
    tween::LocalMove(t, GetResourceItemPosition(index), PlaceSeconds);
    SpawnRef<ResourceItem> placed(&item);
    eng::Ref<eng::Transform> liftRef(lift);
    // The item may be gone when the tween ends, so the references are read again here. inPlace
    // turns true only after the slide.
    tween::LocalRotate(t, {0, 0, 0}, PlaceSeconds).OnComplete([placed, body, liftRef] {
        ResourceItem* it = placed.get();
        if (!it) return;
        eng::Transform* b = body.get();
        if (b) it->transform()->set_rotation(b->rotation());
        if (EffectBase* fx = UnitCreator::Instance().CreateEffect(LandEffect, liftRef.get()); fx && b)
            fx->transform()->set_position(b->position());
        it->inPlace = true;
    });
}

// Prune runs first because the loop dereferences entries without a null check.
void AICarryItemHelper::ReFreshAllResPos() {
    Prune();
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i].get()->transform()->set_localPosition(GetResourceItemPosition(static_cast<int>(i)));
}

}  // namespace RKGame
