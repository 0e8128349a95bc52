#pragma once
// "FactoryUpgradeConfig" table: one row per level, upgrade kind and step.
#include "data/UpgradeConfigRow.h"

namespace RKGame {

class DRFactoryUpgradeConfig final : public UpgradeConfigRow<DRFactoryUpgradeConfig> {};

}  // namespace RKGame
