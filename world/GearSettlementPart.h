#pragma once
// Parts that take gears and build vehicles.
#include "world/Building.h"

namespace RKGame {

class GearSettlementPart : public Building {
    ENG_TYPE(GearSettlementPart, Building)
};

class CarMakingPart : public GearSettlementPart {
    ENG_TYPE(CarMakingPart, GearSettlementPart)
};

}  // namespace RKGame
