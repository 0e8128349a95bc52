#pragma once
// The building base: its saved record, the layout record that placed it, and the wiring to the
// buildings it works with. The building kinds below carry only what the unit registry tells apart;
// their work comes with the buildings themselves.
#include <memory>
#include <vector>

#include "data/records/BuildingProxy.h"
#include "shell/EventManager.h"
#include "world/LevelConfig.h"
#include "world/TUnit.h"

namespace RKGame {

class Building : public TUnit {
    ENG_TYPE(Building, TUnit)

public:
    static void Reflect(eng::Reflector<Building>& r);

    int buildingId = 0;
    std::shared_ptr<BuildingData> buildingData;  ///< shared with the building record
    BuildingPoolTransform buildingPoolTransform;
    std::vector<eng::Ref<Building>> relativeBuildings;
    bool addedEventListener = false;

    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

    virtual void Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config);
    virtual void OnRelativeBuildingsEnough() {}
    virtual void OnRelativeBuildingAdd(Building& building);
    virtual void StopWorking() {}

    /// Finds the related buildings among the live ones; listens for later ones while some are missing.
    void SetRelativeBuildings();
    void OnBuildingCreated(const EventArgs& args);

    /// Related ids before the first -1.
    int RequiredRelativeCount() const;

protected:
    void OnDestroy() override;

private:
    void StopListening();
};

class Producer : public Building {
    ENG_TYPE(Producer, Building)
};
class GoodsStorage : public Producer {
    ENG_TYPE(GoodsStorage, Producer)
};
class ConveyorBelt : public Building {
    ENG_TYPE(ConveyorBelt, Building)

public:
    /// The layout scale, given before Init.
    virtual void InitScale(eng::Vector3 scale) { layoutScale = scale; }
    eng::Vector3 layoutScale{1, 1, 1};
};
class SettlementClerk : public Building {
    ENG_TYPE(SettlementClerk, Building)
};
class AiPorterPlatform : public Building {
    ENG_TYPE(AiPorterPlatform, Building)
};
class Recruitment : public Building {
    ENG_TYPE(Recruitment, Building)
};
class FactoryImprovement : public Building {
    ENG_TYPE(FactoryImprovement, Building)
};
class GearSettlementPart : public Building {
    ENG_TYPE(GearSettlementPart, Building)
};
class CarMakingPart : public GearSettlementPart {
    ENG_TYPE(CarMakingPart, GearSettlementPart)
};

}  // namespace RKGame
