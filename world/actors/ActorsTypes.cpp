/*
 * Registers the component types for the porters, the boss with his suitcase, slap hand and
 * vehicles, the carry helpers and bar, the overseer and the touch input. A new component type
 * needs its header included here as well as its own line in RegisterActorTypes. The list names
 * Porter ahead of Boss and AIPorter, and Suitcase ahead of SuitcaseSec.
 */
#include "world/actors/ActorsTypes.h"
#include "world/actors/AIPorter.h"

#include "world/actors/AICarryItemHelper.h"
#include "world/actors/Boss.h"
#include "world/actors/BossAccessories.h"
#include "world/actors/BossFSM.h"
#include "world/actors/CarryItemHelper.h"
#include "world/actors/CarryProgressBar.h"
#include "ui/EasyInput.h"
#include "world/actors/Joystick.h"
#include "world/actors/JoystickUI.h"
#include "world/actors/Overseer.h"
#include "world/actors/OverseerPlatform.h"
#include "world/actors/Porter.h"

namespace RKGame {

void RegisterActorTypes() {
    eng::RegisterType<Porter>();
    eng::RegisterType<AIPorter>();
    eng::RegisterType<Boss>();
    eng::RegisterType<BossContorl>();
    eng::RegisterType<CarryItemHelper>();
    eng::RegisterType<AICarryItemHelper>();
    eng::RegisterType<CarryProgressBar>();
    eng::RegisterType<Suitcase>();
    eng::RegisterType<SuitcaseSec>();
    eng::RegisterType<SlapHand>();
    eng::RegisterType<Transportation>();
    eng::RegisterType<EasyInput>();
    eng::RegisterType<Joystick>();
    eng::RegisterType<JoystickUI>();
    eng::RegisterType<Overseer>();
    eng::RegisterType<OverseerPlatform>();
}

}  // namespace RKGame
