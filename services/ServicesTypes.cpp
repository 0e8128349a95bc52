#include "services/ServicesTypes.h"

#include "services/AndroidCallHelper.h"
#include "services/AttributionManager.h"
#include "services/BridgeHelper.h"
#include "services/VibrateManager.h"

namespace RKGame {

void RegisterServiceTypes() {
    eng::RegisterType<BridgeHelper>();
    eng::RegisterType<AttributionManager>();
    eng::RegisterType<AndroidCallHelper>();
    eng::RegisterType<VibrateManager>();
}

}  // namespace RKGame
