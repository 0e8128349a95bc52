#pragma once
// One goods item on the floor: made by a worker, carried by a belt, stacked in a storage, taken by a
// carrier. It carries its row of the "Item" table.
#include <functional>
#include <optional>
#include <vector>

#include "data/DRItem.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "shell/PoolPrefabBase.h"
#include "world/ConveyorBelt.h"
#include "world/TUnit.h"

namespace eng {
class GameObject;
class MeshFilter;
}  // namespace eng

namespace RKGame {

class ConveyorBelt;

enum class ItemCollectType { Receive = 1, Stack = 2, Gear = 3 };

class ResourceItem : public TUnit {
    ENG_TYPE(ResourceItem, TUnit)

public:
    static void Reflect(eng::Reflector<ResourceItem>& r);
    /// The physics layer of goods templates; goods never deal with each other, so the level driver
    /// keeps them from meeting.
    static constexpr int GoodsLayer = 8;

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

    /// A stored item needs no contacts: storages, belts and converters all leave held items alone.
    void SetColliderEnabled(bool enabled);
};

/// A gear: one of several models, chosen at random each time it is handed out.
class Gear : public ResourceItem {
    ENG_TYPE(Gear, ResourceItem)

public:
    static void Reflect(eng::Reflector<Gear>& r);

    std::vector<eng::Ref<eng::MeshFilter>> gears;
    eng::Ref<eng::MeshFilter> currentGear;
    float height = 0;  ///< of the shown model's bounds, unscaled

    float GetItemHeight() const override { return height; }
    void OnSpawn(PrefabPoolManager& ppm) override;
};

/// Goods whose second material takes one of five colours at random.
class Lipstick : public ResourceItem {
    ENG_TYPE(Lipstick, ResourceItem)

public:
    static void Reflect(eng::Reflector<Lipstick>& r);
    Lipstick();

    std::vector<eng::Color> lipsticksColor;
    void OnSpawn(PrefabPoolManager& ppm) override;
};

/// Goods whose first material takes one of five colours at random.
class MBean : public ResourceItem {
    ENG_TYPE(MBean, ResourceItem)

public:
    static void Reflect(eng::Reflector<MBean>& r);
    MBean();

    std::vector<eng::Color> lipsticksColor;
    void OnSpawn(PrefabPoolManager& ppm) override;
};

/// Goods shown as one of several models at random.
class PokemonMiddle : public ResourceItem {
    ENG_TYPE(PokemonMiddle, ResourceItem)

public:
    static void Reflect(eng::Reflector<PokemonMiddle>& r);

    std::vector<eng::Ref<eng::GameObject>> pokemons;
    eng::Ref<eng::GameObject> currentPokemon;
    void OnSpawn(PrefabPoolManager& ppm) override;
};

}  // namespace RKGame
