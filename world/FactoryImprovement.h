#pragma once
// The factory-improvement building.
#include "world/Building.h"

namespace RKGame {

class FactoryImprovement : public Building {
    ENG_TYPE(FactoryImprovement, Building)
};

}  // namespace RKGame
