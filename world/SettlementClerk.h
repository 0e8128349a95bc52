#pragma once
// A counter where carried goods are sold.
#include "world/Building.h"

namespace RKGame {

class SettlementClerk : public Building {
    ENG_TYPE(SettlementClerk, Building)
};

}  // namespace RKGame
