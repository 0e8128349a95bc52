#pragma once
// A price pad: coins paid on it unlock buildings. So far it only keeps its records; paying and
// unlocking come with the pads themselves.
#include <memory>

#include "data/records/BuildingProxy.h"
#include "world/LevelConfig.h"
#include "world/TUnit.h"

namespace RKGame {

class PriceFloor : public TUnit {
    ENG_TYPE(PriceFloor, TUnit)

public:
    PriceFloorPoolTransform priceFloorPoolTransform;
    std::shared_ptr<UnlockBuildingData> unlockBuildingData;  ///< shared with the building record

    virtual void Init(const PriceFloorPoolTransform& config, std::shared_ptr<UnlockBuildingData> data) {
        priceFloorPoolTransform = config;
        unlockBuildingData = std::move(data);
    }
};

}  // namespace RKGame
