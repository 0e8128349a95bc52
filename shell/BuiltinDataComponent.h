#pragma once
// The game's own framework component on the entry object: build information and a default dictionary.
#include "framework/FrameworkComponent.h"

namespace RKGame {

class BuiltinDataComponent : public gf::FrameworkComponent {
    ENG_TYPE(BuiltinDataComponent, gf::FrameworkComponent)
};

}  // namespace RKGame
