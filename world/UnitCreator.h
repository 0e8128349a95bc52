#pragma once
// Makes the floor's units from their pools, places them and registers them with the level driver.
#include <memory>

#include "engine/Math.h"
#include "shell/Singleton.h"

namespace eng {
class Transform;
}

namespace RKGame {

class TUnit;
class Building;
class EffectBase;
class GameManager;
class PrefabPoolManager;
struct BuildingData;

class UnitCreator : public Singleton<UnitCreator> {
public:
    static constexpr int BuildingAppearEffect = 12005;
    static constexpr float GrowSeconds = 0.5f;

    /// The level driver that registers created units; null: units are made but not registered.
    GameManager* Manager = nullptr;

    /// Null (with an error) when the pool cannot hand the asset out.
    TUnit* CreateUnit(int assetId, eng::Transform* parent, eng::Vector3 position, eng::Vector3 eular,
                      eng::Vector3 scale, bool local, bool anim);
    /// A saved building placed by its layout record; null when the record or the template is missing.
    Building* CreateBuilding(std::shared_ptr<BuildingData> data, eng::Transform* parent, bool local, bool anim);
    /// An effect at the parent's origin; null when none can be handed out.
    EffectBase* CreateEffect(int assetId, eng::Transform* parent);

private:
    static PrefabPoolManager* Pools();
    static void Place(TUnit& unit, eng::Transform* parent, eng::Vector3 position, eng::Vector3 eular,
                      eng::Vector3 scale, bool local, bool anim);
};

}  // namespace RKGame
