/*
 * Hands the actor types to the engine's type registry in one call, so the engine learns of them
 * only once RegisterActorTypes has run. RegisterType takes no arguments and gets the type as a
 * template parameter, which is why the actor headers are included above. A further actor type
 * needs both its header and its own line.
 */
#include "actors/ActorsTypes.h"
#include "actors/AIPorter.h"

#include "actors/AICarryItemHelper.h"
#include "actors/Boss.h"
#include "actors/BossAccessories.h"
#include "actors/BossFSM.h"
#include "actors/CarryItemHelper.h"
#include "actors/CarryProgressBar.h"
#include "actors/EasyInput.h"
#include "actors/Joystick.h"
#include "actors/JoystickUI.h"
#include "actors/Overseer.h"
#include "actors/OverseerPlatform.h"
#include "actors/Porter.h"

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
