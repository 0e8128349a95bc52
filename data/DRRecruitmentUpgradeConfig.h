#pragma once
// Same columns as DRFactoryUpgradeConfig; no table of these is loaded.
#include "data/UpgradeConfigRow.h"

namespace RKGame {

class DRRecruitmentUpgradeConfig final : public UpgradeConfigRow<DRRecruitmentUpgradeConfig> {};

}  // namespace RKGame
