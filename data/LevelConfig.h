#pragma once
// A level's layout (asset 11000 + level) and its placement records. Read only at run time.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace RKGame {

struct PoolTransform {
    int AssetId = 0;                 ///< pooled template to place
    eng::Vector3 LocalPos{0, 0, 0};  ///< under the level's building root
    eng::Quaternion LocalRotation = eng::Quaternion::identity();
    eng::Vector3 LocalScale{1, 1, 1};
    int Index = 0;  ///< building id of a building record, unlock id of a price-pad record

    static void Reflect(eng::StructReflector<PoolTransform>& r) { ReflectBase(r); }
    template <class S>
    static void ReflectBase(eng::StructReflector<S>& r) {
        r.Field("AssetId", static_cast<int S::*>(&PoolTransform::AssetId))
            .Field("LocalPos", static_cast<eng::Vector3 S::*>(&PoolTransform::LocalPos))
            .Field("LocalRotation", static_cast<eng::Quaternion S::*>(&PoolTransform::LocalRotation))
            .Field("LocalScale", static_cast<eng::Vector3 S::*>(&PoolTransform::LocalScale))
            .Field("Index", static_cast<int S::*>(&PoolTransform::Index));
    }
    PoolTransform Clone() const { return *this; }
};

struct BuildingPoolTransform : PoolTransform {
    std::vector<int> RelativeBuildings;  ///< buildings this one works with; ends at the first -1

    static void Reflect(eng::StructReflector<BuildingPoolTransform>& r) {
        ReflectBase(r);
        r.Field("RelativeBuildings", &BuildingPoolTransform::RelativeBuildings);
    }
};

struct PriceFloorPoolTransform : PoolTransform {
    int Price = 0;                      ///< coins to pay on the pad
    std::vector<int> UnlockItems;       ///< building ids created when the pad is paid
    std::vector<int> UnlockDependence;  ///< unlock ids of the pads that open when the pad is paid

    static void Reflect(eng::StructReflector<PriceFloorPoolTransform>& r) {
        ReflectBase(r);
        r.Field("Price", &PriceFloorPoolTransform::Price)
            .Field("UnlockItems", &PriceFloorPoolTransform::UnlockItems)
            .Field("UnlockDependence", &PriceFloorPoolTransform::UnlockDependence);
    }
};

struct LevelConfig {
    int InitCoin = 0;          ///< coins on the start pile of a new floor
    int InitDiamond = 0;       ///< diamonds in a new floor's box of diamonds
    int SuccessItemCount = 0;  ///< the exit lift's price
    eng::Vector3 PlayerInitPosition{0, 0, 0};
    std::vector<int> InitBuildings;        ///< buildings of a new floor; a -1 anywhere: none
    std::vector<int> InitUnlockFloors;     ///< pads open on a new floor
    std::vector<int> LiftUnlockCondition;  ///< unlocks needed before the lift opens
    std::vector<PoolTransform> allPoolConfig;
    std::vector<BuildingPoolTransform> allBuildingConfig;
    std::vector<PriceFloorPoolTransform> allPriceConfig;
    int InitCoinPlaceId = 0;  ///< building id of the start pile

    static void Reflect(eng::StructReflector<LevelConfig>& r);
    /// Ids that no record answers to, one message each; empty when the layout is whole.
    std::vector<std::string> Inconsistencies() const;
};

/// The layout asset (11000 + level): a prefab whose root carries this component, the layout under
/// "config": {"type": "LevelConfigAsset", "config": {"InitCoin": 30, "allBuildingConfig": [...], ...}}.
class LevelConfigAsset : public eng::Component {
    ENG_TYPE(LevelConfigAsset, eng::Component)

public:
    static void Reflect(eng::Reflector<LevelConfigAsset>& r);
    bool ReceivesUpdates() const override { return false; }

    LevelConfig config;
};

}  // namespace RKGame
