#pragma once
// Porter pads and the recruitment building.
#include "world/Building.h"

namespace RKGame {

class AiPorterPlatform : public Building {
    ENG_TYPE(AiPorterPlatform, Building)
};

class Recruitment : public Building {
    ENG_TYPE(Recruitment, Building)
};

}  // namespace RKGame
