#include "actors/ActorsTypes.h"

#include "actors/Boss.h"
#include "actors/EasyInput.h"
#include "actors/Joystick.h"
#include "actors/JoystickUI.h"

namespace RKGame {

void RegisterActorTypes() {
    eng::RegisterType<Boss>();
    eng::RegisterType<EasyInput>();
    eng::RegisterType<Joystick>();
    eng::RegisterType<JoystickUI>();
}

}  // namespace RKGame
