#pragma once
// A counter where carried goods are sold: each item jumps onto the counter's truck and pays its price
// into the counter's treasury when it lands. A full truck drives off and comes back empty.
#include <memory>
#include <vector>

#include "data/SoundIds.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "shell/PoolPrefabBase.h"
#include "world/Building.h"

namespace eng {
class Animator;
class Material;
class GameObject;
class MeshRenderer;
class Renderer;
class SkinnedMeshRenderer;
class Transform;
}  // namespace eng

namespace RKGame {

class ResourceItem;
class Treasury;

/// The box standing for a sold item on the truck.
class TruckPackageItem : public TUnit {
    ENG_TYPE(TruckPackageItem, TUnit)

public:
    static constexpr int AssetId = 22099;
    bool ReceivesUpdates() const override { return false; }
};

class SettlementClerk : public Building {
    ENG_TYPE(SettlementClerk, Building)

public:
    static constexpr const char* TAG = "SettlementClerk";
    static constexpr float FillHoldSeconds = 0.05f;
    static constexpr float JumpSeconds = 0.35f;
    static constexpr float LeaveSeconds = 1.0f;
    static constexpr float DropSeconds = 0.1f;
    static constexpr float ReturnSeconds = 1.8f;
    static constexpr int SaleEffect = 12004;
    static constexpr int SaleSound = SoundId::Sale;
    static constexpr int BoxOfDiamondAsset = 403;
    static constexpr float InterstitialDelay = 1.0f;
    static constexpr const char* InterstitialPlacement = "discharge_items";
    static constexpr const char* FirstPlaceGoods = "FirstPlaceGoods";
    static void Reflect(eng::Reflector<SettlementClerk>& r);

    eng::RoutineHandle delayedAd;
    eng::Ref<eng::Transform> guideCameraTargetPoint;
    eng::Ref<eng::Transform> TruckPiece;  ///< the load bed; loaded items and packages are its children
    eng::Ref<eng::Transform> Truck;
    eng::Ref<eng::Transform> OverseerBornPoint;
    eng::Ref<eng::Animator> clerkAnimator;
    eng::Ref<eng::Animator> shakeAnimator;
    eng::Ref<eng::Animator> truckAnimator;  ///< taken from Truck at Init
    eng::Ref<Treasury> treasury;
    bool IsCarArrived = true;
    std::vector<eng::Ref<eng::Transform>> TruckMovePoints;  ///< return start, place at the counter, drive-off end
    std::vector<SpawnRef<TruckPackageItem>> FilledItems;  ///< of the current trip, in loading order
    bool isCanSpaceFillingItem = true;
    eng::Ref<eng::GameObject> DuckBubbleObj;
    eng::Ref<eng::Transform> PieceMoneyTrasf;
    eng::Ref<eng::MeshRenderer> FenceRender;
    eng::Ref<eng::SkinnedMeshRenderer> CarRender;
    std::vector<eng::Ref<eng::Transform>> AiPorterFindPos;

    virtual int FillMaxNum() const { return 48; }
    virtual void TruckMoveFull();
    virtual void TruckLeaveSound();
    virtual void TruckComeSound();
    virtual void TruckReset();
    virtual void SetCarAndPieceColor();

    /// Truck slot `index` in the load bed's space.
    static eng::Vector3 GetResourceItemPosition(int index);
    void FillingItem(ResourceItem& item);
    eng::Routine IESpaceFillingItem(SpawnRef<ResourceItem> item);
    /// Where AI porter number `index` (from 1) waits.
    eng::Vector3 GetAIWorkerFindPoint(int index) const;
    void PlayGuideAnim();
    void SetDuckBubbleActive(bool active);
    void PlayClerkAnima();
    void CarShakeAnima();
    void ShowOverseerPlatform();
    int LoadedCount() const { return static_cast<int>(FilledItems.size()); }

    void Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
    void OnUpdate(float delta) override;
    void TriggerEnter(eng::Collider& other) override;
    void TriggerStay(eng::Collider& other) override;
    void TriggerExit(eng::Collider& other) override;

protected:
    void OnDestroy() override;

private:
    void Sell(SpawnRef<ResourceItem> item, SpawnRef<TruckPackageItem> package);
    void DriveBack();
    void RecyclePackages();
    void StopDelayedAd();
    eng::Routine DelayShowInterstitial();
    eng::Vector3 TruckPoint(int i) const;
    bool HasTruckPoint(int i) const;

    SpawnRef<TUnit> overseerPlatform_;
};

/// The variant with a ship of 80 items.
class ShipSettlementClerk : public SettlementClerk {
    ENG_TYPE(ShipSettlementClerk, SettlementClerk)

public:
    static void Reflect(eng::Reflector<ShipSettlementClerk>& r);

    eng::Ref<eng::GameObject> shipEffect;  ///< shown while the ship is away

    int FillMaxNum() const override { return 80; }
    void TruckMoveFull() override;
    void TruckLeaveSound() override;
    void TruckComeSound() override;
    void TruckReset() override;
    void SetCarAndPieceColor() override {}
};

/// The counter's fence: takes the level's fence colour each time it is shown.
class SettlementFence : public eng::Component {
    ENG_TYPE(SettlementFence, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }
    std::shared_ptr<eng::Material> mat1;
    std::shared_ptr<eng::Material> mat2;

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace RKGame
