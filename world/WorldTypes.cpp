#include "world/WorldTypes.h"

#include "data/LocalizationText.h"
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
#include "world/Lift.h"
#include "world/PriceFloor.h"
#include "world/UnlockPreview.h"
#include "world/RewardedProps.h"
#include "world/RewardedPropsManager.h"
#include "world/ResourceItem.h"
#include "world/MoneyPickups.h"
#include "world/Treasury.h"
#include "world/TUnit.h"
#include "world/Worker.h"

namespace RKGame {

void RegisterWorldTypes() {
    RegisterLocalizationTypes();  // the prefabs' texts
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
    eng::RegisterType<Gear>();
    eng::RegisterType<Lipstick>();
    eng::RegisterType<MBean>();
    eng::RegisterType<PokemonMiddle>();
    eng::RegisterType<ManagerWalkingEvent>();
    eng::RegisterType<SettlementClerk>();
    eng::RegisterType<ShipSettlementClerk>();
    eng::RegisterType<TruckPackageItem>();
    eng::RegisterType<SettlementFence>();
    eng::RegisterType<Treasury>();
    eng::RegisterType<TreasuryTrigger>();
    eng::RegisterType<ReceiveItem>();
    eng::RegisterType<Coin>();
    eng::RegisterType<Diamond>();
    eng::RegisterType<InitCoinPlace>();
    eng::RegisterType<AiPorterPlatform>();
    eng::RegisterType<Recruitment>();
    eng::RegisterType<AiPorterPlatformPriceFloor>();
    eng::RegisterType<FactoryImprovement>();
    eng::RegisterType<GearSettlementPart>();
    eng::RegisterType<CarMakingPart>();
    eng::RegisterType<PlaneMakingPart>();
    eng::RegisterType<Helicopter>();
    eng::RegisterType<Floor>();
    eng::RegisterType<ItemCountUI>();
    eng::RegisterType<UnlockItemObject>();
    eng::RegisterType<PriceFloor>();
    eng::RegisterType<PriceFloorGuide>();
    eng::RegisterType<PriceFloorGuide2>();
    eng::RegisterType<AdPriceFloor>();
    eng::RegisterType<Lift>();
    eng::RegisterType<ComingSoonCollider>();
    eng::RegisterType<ComingSoonUI>();
    eng::RegisterType<BuildingRenderBubble>();
    eng::RegisterType<BubbleShowArea>();
    eng::RegisterType<LevelConfigAsset>();
    eng::RegisterType<LevelEnvironment>();
    eng::RegisterType<ComeFromLift>();
    eng::RegisterType<PlayerCameraSetting>();
    eng::RegisterType<LookAtCamera>();
    eng::RegisterType<PlayerBuffHelper>();
    eng::RegisterType<GameManager>();
    eng::RegisterType<NewUserGuideManager>();
    eng::RegisterType<RewardedPropsManager>();
    eng::RegisterType<RewardPropsItem>();
    eng::RegisterType<InfiniteStack>();
    eng::RegisterType<BoxOfCash>();
    eng::RegisterType<BoxOfDiamond>();
}

}  // namespace RKGame
