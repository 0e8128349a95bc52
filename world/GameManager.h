#pragma once
// The level driver of the game scene: starts or resumes the floor of the player's level, swaps floors
// inside the one scene, keeps the registry of the floor's live units, makes the boss and his vehicle,
// eases the camera and holds the state of play.
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "data/DRLevel.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "world/AiPorterPlatform.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"
#include "world/GoodsStorage.h"
#include "world/FactoryImprovement.h"
#include "world/GearSettlementPart.h"
#include "world/SettlementClerk.h"
#include "data/LevelConfig.h"

namespace eng {
class Camera;
class Transform;
}  // namespace eng

namespace RKGame {

class Boss;
class CarryProgressBar;
class DRTransportation;
class UGuiForm;
class FloorHud;
class PlayerBuffHelper;
class PlayerCameraSetting;
class LevelEnvironment;
class TUnit;
class PriceFloor;
class Lift;
class BuildingRenderBubble;
struct UnlockBuildingData;
struct CameraData;

enum class GameState { Prepare = 0, Playing = 1, Success = 2, Guide = 3 };

class GameManager : public eng::Component {
    ENG_TYPE(GameManager, eng::Component)

public:
    static constexpr int LayoutAssetBase = 11000;
    static constexpr float CameraFollowRate = 4.0f;  ///< per second of physics time
    static constexpr const char* HasUnlockedLiftInTheLastLevel = "HasUnlockedLiftInTheLastLevel";
    static constexpr const char* HasBoxOfDiamondsInNewFloor = "HasBoxOfDiamondsInNewFloor";

    /// The driver of the loaded game scene, or null when none is loaded.
    static GameManager* Instance();

    static void Reflect(eng::Reflector<GameManager>& r);

    // Set in the scene.
    eng::Ref<PlayerCameraSetting> cameraSetting;
    eng::Ref<eng::Camera> mainCamera;
    eng::Ref<eng::Transform> buildingRoot;
    eng::Ref<PlayerBuffHelper> playerBuffHelper;  ///< the component on the driver's object when the scene names none
    eng::Ref<eng::Transform> unlockBuildingRenderCamera;
    eng::Ref<eng::Transform> unlockBuildingRenderPoint;
    eng::Ref<eng::Transform> unlockBubbleCamera;  ///< draws the bubble over the floor while one shows

    eng::Ref<UGuiForm> mainform;  ///< the open HUD; the floor asks it through Hud()
    eng::Ref<UGuiForm> floatForm;
    eng::Ref<Boss> m_boss;                  ///< the boss of the floor; empty while none is built
    eng::Ref<eng::Transform> cameraTarget;  ///< empty: the boss

    /// The open HUD as the floor drives it; null while none is open.
    FloorHud* Hud() const;

    GameState gameState() const { return gameState_; }
    /// Acts on the boss and the camera for the new state, then stores it.
    void SetGameState(GameState state);

    // The floor.
    /// Clears the floor and builds the player's level from its layout, one higher first when asked and
    /// a higher level exists.
    void EnterNewLevel(bool addLevel);
    void ClearRes();
    void InitEnvironment(bool liftdown);
    void InitCamera(eng::Transform* reference);
    /// Rebuilds the boss, at `position` or where he stands.
    void InitPlayer(std::optional<eng::Vector3> position = std::nullopt);
    /// Puts the boss on the vehicle in use, or takes him off.
    void ChangeTransportation();
    /// The vehicle's node while the boss rides, otherwise the boss's; null without a boss.
    eng::Transform* GetBossTransform() const;
    /// Shows the boss's carried count again after his capacity changed.
    void ResetCarryProgressBar();
    /// The HUD carry bar once it registered itself; registering shows the boss's count at once.
    CarryProgressBar* carryProgressBar() const;
    void SetCarryProgressBar(CarryProgressBar* bar);
    /// Steers the boss as the joystick would.
    void SetBossVelocity(eng::Vector2 velocity);
    /// The boss's current velocity; zero without a boss.
    eng::Vector2 BossVelocity() const;
    /// Hides or shows every collider of the boss.
    void HideBossCollider(bool hide);

    TUnit* bossUnit() const { return bossUnit_.get(); }
    TUnit* transportation() const { return transportation_.get(); }
    LevelEnvironment* environment() const;
    const DRLevel* currentLevel() const { return currentLevel_ ? &*currentLevel_ : nullptr; }
    int currentLevelNumber() const { return currentLevelNumber_; }
    const LevelConfig& currentLevelConfig() const { return m_currentLevelConfig; }
    const CameraData& cameraData() const;

    // The unit registry.
    void OnElementCreate(TUnit& unit);
    void OnUnitRecycle(TUnit& unit);
    const std::vector<eng::Ref<TUnit>>& allElements() const { return m_allElements; }
    const std::vector<eng::Ref<Building>>& buildings() const { return m_buildings; }
    const std::vector<eng::Ref<GoodsStorage>>& GoodsStorages() const { return m_goodsStorages; }
    const std::vector<eng::Ref<ConveyorBelt>>& ConveyorBelts() const { return m_ConveyorBelts; }
    const std::vector<eng::Ref<SettlementClerk>>& SettlementClerks() const { return m_settlementClerks; }
    const std::vector<eng::Ref<AiPorterPlatform>>& AiPorterPlatforms() const { return m_aiPorterPlatforms; }
    const std::vector<eng::Ref<GearSettlementPart>>& GearSettlementParts() const { return m_GearSettlementParts; }
    RKGame::Recruitment* Recruitment() const { return m_recruitment.get(); }
    RKGame::FactoryImprovement* FactoryImprovement() const { return m_factoryImprovement.get(); }
    RKGame::CarMakingPart* CarMakingPart() const { return m_CarMakingPart.get(); }

    /// The first record of the current layout with that index; null when absent.
    const BuildingPoolTransform* GetBuildingPoolTransform(int id) const;
    const PriceFloorPoolTransform* GetPriceFloorPoolTransform(int id) const;

    // Unlocking and the unlock preview (GameManagerUnlock.cpp).
    eng::Ref<Lift> goUpLift;  ///< the floor's exit lift; it registers itself
    SpawnRef<BuildingRenderBubble> buildingRenderBubble;
    std::vector<SpawnRef<Building>> buildingsInRenderBubble;  ///< still copies on the preview stage
    SpawnRef<PriceFloor> currentPriceFloor;                   ///< the pad whose preview shows
    /// Builds a paid pad's buildings, opens the pads they lead to and records the unlock; once per pad.
    void CreateUnlockBuilding(std::shared_ptr<UnlockBuildingData> saved);
    /// Opens the pads a paid pad leads to, skipping those already open or unlocked.
    void CheckUnlockDependence(const PriceFloorPoolTransform& record);
    void ShowBuildingUnlockBubble(const PriceFloorPoolTransform& record, eng::Transform* pad);
    void HideBuildingUnlockBubble();
    void SetBubbleSize(float size);

    // Shortcuts for single units.
    TUnit* CreatOverseerPlatform(eng::Transform* parent, eng::Vector3 position, eng::Vector3 eluer);
    TUnit* CreatOverseer(eng::Transform* parent, eng::Vector3 position, eng::Vector3 eluer);
    AiPorterPlatform* CreatAIPorterPlatform(eng::Transform* parent, eng::Vector3 position, eng::Vector3 eluer);
    TUnit* CreatAIPorter(eng::Transform* parent);
    TUnit* CreatTruckPackageItem(eng::Transform* parent, eng::Vector3 position);
    TUnit* CreatClapHand(eng::Vector3 position, eng::Vector3 eluer);

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    struct FloorAssets;
    /// The floor to build for `level`: the level itself, else the nearest lower one that has a row, a
    /// layout and scenery. Empty when no level has all three.
    std::optional<FloorAssets> ResolveFloor(int level) const;
    /// Makes the floor current, setting the player's level when it had to move.
    bool LoadFloor(int level);
    void StartOfPlay();
    /// The new vehicle carries the boss.
    void MountBoss(const DRTransportation& row);
    /// Returns the vehicle; the boss walks again unless another vehicle is to carry him.
    void DismountBoss(bool keepRiding);
    /// A fresh floor of the current level from its layout: records, scenery, buildings, boss, ride in.
    void BuildFreshFloor();
    void RideIn();
    /// Builds the saved buildings and pads. Saved data that no longer matches the layout rebuilds the
    /// floor afresh; records missing from the layout itself are logged and skipped.
    void InitBuildings(bool fromLayout);
    bool SavedFloorMatchesLayout() const;
    eng::Transform* Root() const;
    template <class T>
    static void Forget(std::vector<eng::Ref<T>>& list, const TUnit& unit);

    GameState gameState_ = GameState::Prepare;
    SpawnRef<TUnit> bossUnit_;
    SpawnRef<TUnit> transportation_;
    eng::Ref<LevelEnvironment> environment_;
    eng::Ref<CarryProgressBar> m_carryProgressBar;
    std::optional<DRLevel> currentLevel_;
    int currentLevelNumber_ = 0;
    LevelConfig m_currentLevelConfig;

    std::vector<eng::Ref<TUnit>> m_allElements;
    std::unordered_map<uint64_t, int> recycleKeys_;  ///< the registry's subscription per unit
    std::vector<eng::Ref<Building>> m_buildings;
    std::vector<eng::Ref<GoodsStorage>> m_goodsStorages;
    std::vector<eng::Ref<ConveyorBelt>> m_ConveyorBelts;
    std::vector<eng::Ref<SettlementClerk>> m_settlementClerks;
    std::vector<eng::Ref<AiPorterPlatform>> m_aiPorterPlatforms;
    std::vector<eng::Ref<GearSettlementPart>> m_GearSettlementParts;
    eng::Ref<RKGame::Recruitment> m_recruitment;
    eng::Ref<RKGame::FactoryImprovement> m_factoryImprovement;
    eng::Ref<RKGame::CarMakingPart> m_CarMakingPart;
};

}  // namespace RKGame
