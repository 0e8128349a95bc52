#pragma once
// Belt-side machines and riders: the converter that turns each passing item into another, the plain
// goods rider, and the icon over a full storage.
#include "shell/PoolPrefabBase.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"

namespace eng {
class Animator;
class ParticleSystem;
}  // namespace eng

namespace RKGame {

class ResourceItem;

class ItemConverter : public Building {
    ENG_TYPE(ItemConverter, Building)

public:
    static void Reflect(eng::Reflector<ItemConverter>& r);

    eng::Ref<eng::ParticleSystem> left;
    eng::Ref<eng::ParticleSystem> right;
    eng::Ref<eng::Animator> animator;

    void TriggerEnter(eng::Collider& other) override;
    void TriggerProduce();
    /// The item's replacement, joined to its belt; null when the item does not convert.
    TUnit* Convert(ResourceItem& item);
};

/// A rider of a belt that is not a goods item.
class GoodsOnBelt : public TUnit {
    ENG_TYPE(GoodsOnBelt, TUnit)

public:
    static void Reflect(eng::Reflector<GoodsOnBelt>& r);
    int ItemId = 0;
    SpawnRef<ConveyorBelt> m_belt;

    ConveyorBelt* conveyorBelt() const { return m_belt.get(); }
    void SetConveyorBelt(ConveyorBelt* belt) { m_belt = belt; }
    void LeaveConveyorBelt();
    void OnDeSpawn(PrefabPoolManager& ppm) override;
};

/// The pulsing icon over a full storage.
class ProducerFullIcon : public TUnit {
    ENG_TYPE(ProducerFullIcon, TUnit)

public:
    static constexpr int AssetId = 10501;
    void OnInit(PrefabPoolManager& ppm) override;
};

}  // namespace RKGame
