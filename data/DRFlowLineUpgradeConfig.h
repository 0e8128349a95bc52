#pragma once
// Same columns as DRFactoryUpgradeConfig; no table of these is loaded.
#include "data/UpgradeConfigRow.h"

namespace RKGame {

class DRFlowLineUpgradeConfig final : public UpgradeConfigRow<DRFlowLineUpgradeConfig> {};

}  // namespace RKGame
