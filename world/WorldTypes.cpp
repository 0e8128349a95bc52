/*
 * Wires the factory world into the rest of the program through one call to RegisterWorldTypes.
 * That call installs a single FloorLinks object as the way for both the records and the ads to
 * reach the floor, then registers the component types with the engine. FloorLinks keeps no state
 * of its own: every method looks up the GameManager or Joystick instance again, so a call made
 * while there is none does nothing or returns an empty result. The registration has to run before
 * a scene or prefab that names one of these types is loaded.
 */
#include "world/WorldTypes.h"

#include <optional>

#include "ads/AdFloor.h"
#include "data/DRLevel.h"
#include "data/LocalizationText.h"
#include "data/records/LevelDriverLink.h"
#include "engine/EngineTypes.h"
#include "world/AiPorterPlatform.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"
#include "world/GoodsStorage.h"
#include "world/Producer.h"
#include "world/FactoryImprovement.h"
#include "world/GearSettlementPart.h"
#include "world/SettlementClerk.h"
#include "world/CameraSetting.h"
#include "world/EffectBase.h"
#include "world/GameManager.h"
#include "world/ItemConverter.h"
#include "data/LevelConfig.h"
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
#include "world/actors/Joystick.h"

namespace RKGame {
namespace {

// The floor's side of what the records and the ads ask of it; both find the level driver of the
// moment, so a floor torn down in between is simply absent.
class FloorLinks final : public LevelDriverLink, public AdFloor {
public:
    // Without a GameManager the request is dropped, not queued, so a manager created later does
    // not get it replayed. InitPlayer behaves the same way.
    void ChangeTransportation() override {
        if (GameManager* gm = GameManager::Instance()) gm->ChangeTransportation();
    }
    void InitPlayer() override {
        if (GameManager* gm = GameManager::Instance()) gm->InitPlayer();
    }
    // The helper is tested apart from the manager, because a manager may exist while its
    // playerBuffHelper is unset.
    void RebuildPlayerBuffs() override {
        if (GameManager* gm = GameManager::Instance(); gm && gm->playerBuffHelper) gm->playerBuffHelper->Init();
    }
    // Depends on the Joystick instance alone, so it still works when there is no GameManager.
    void StopBossMoving() override {
        if (Joystick* joystick = Joystick::Instance()) joystick->StopBossMoving();
    }
    // Either lookup can fail, the manager or its current level row, and both give nullopt. The
    // caller can thus tell "no level" from a level whose id happens to be 0.
    std::optional<int> CurrentLevel() const override {
        if (GameManager* gm = GameManager::Instance())
            if (const DRLevel* row = gm->currentLevel()) return row->Id();
        return std::nullopt;
    }
};

}  // namespace

void RegisterWorldTypes() {
    // Static storage keeps the object alive after this function returns, so the addresses handed
    // out below stay valid for later calls.
    static FloorLinks links;
    LevelDriverLink::Install(&links);
    AdFloor::Install(&links);
    RegisterLocalizationTypes();  // the prefabs' texts
    // A new component type that scenes or prefabs should name needs its own line in this list.
    // Among the worker types a base comes before what derives from it, such as Worker before
    // Employee and RoboticArm, and Encouraging before Manager.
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
    // The two skin types sit on the models and pass animation events on to their station, so a
    // prefab has to be able to name them or OnCuttingFinish would not reach the worker.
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
    eng::RegisterType<LabelInView>();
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
