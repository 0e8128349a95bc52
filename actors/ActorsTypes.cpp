#include "actors/ActorsTypes.h"

#include "actors/Boss.h"
#include "actors/Joystick.h"
#include "actors/JoystickUI.h"

namespace RKGame {

void RegisterActorTypes() {
    eng::RegisterType<Boss>();
    eng::RegisterType<Joystick>();
    eng::RegisterType<JoystickUI>();
}

}  // namespace RKGame
