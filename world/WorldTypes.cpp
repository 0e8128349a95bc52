#include "world/WorldTypes.h"

#include "engine/EngineTypes.h"
#include "world/AiPorterPlatform.h"
#include "world/Building.h"
#include "world/FactoryImprovement.h"
#include "world/GearSettlementPart.h"
#include "world/SettlementClerk.h"
#include "world/CameraSetting.h"
#include "world/EffectBase.h"
#include "world/GameManager.h"
#include "world/ItemConverter.h"
#include "world/LevelConfig.h"
#include "world/LevelEnvironment.h"
#include "world/NewUserGuideManager.h"
#include "world/PlayerBuffHelper.h"
#include "world/PriceFloor.h"
#include "world/RewardedPropsManager.h"
#include "world/ResourceItem.h"
#include "world/TUnit.h"
#include "world/Worker.h"

namespace RKGame {

void RegisterWorldTypes() {
    eng::RegisterType<TUnit>();
    eng::RegisterType<UnitGroup>();
    eng::RegisterType<EffectBase>();
    eng::RegisterType<Building>();
    eng::RegisterType<Producer>();
    eng::RegisterType<GoodsStorage>();
    eng::RegisterType<ConveyorBelt>();
    eng::RegisterType<Worker>();
    eng::RegisterType<ItemConverter>();
    eng::RegisterType<GoodsOnBelt>();
    eng::RegisterType<ProducerFullIcon>();
    eng::RegisterType<Employee>();
    eng::RegisterType<RoboticArm>();
    eng::RegisterType<WorkerSkin>();
    eng::RegisterType<RoboticArmSkin>();
    eng::RegisterType<Encouraging>();
    eng::RegisterType<Manager>();
    eng::RegisterType<GoodsInitBox>();
    eng::RegisterType<ResourceItem>();
    eng::RegisterType<SettlementClerk>();
    eng::RegisterType<AiPorterPlatform>();
    eng::RegisterType<Recruitment>();
    eng::RegisterType<FactoryImprovement>();
    eng::RegisterType<GearSettlementPart>();
    eng::RegisterType<CarMakingPart>();
    eng::RegisterType<Floor>();
    eng::RegisterType<PriceFloor>();
    eng::RegisterType<LevelConfigAsset>();
    eng::RegisterType<LevelEnvironment>();
    eng::RegisterType<ComeFromLift>();
    eng::RegisterType<PlayerCameraSetting>();
    eng::RegisterType<LookAtCamera>();
    eng::RegisterType<PlayerBuffHelper>();
    eng::RegisterType<GameManager>();
    eng::RegisterType<NewUserGuideManager>();
    eng::RegisterType<RewardedPropsManager>();
}

}  // namespace RKGame
