#pragma once
// Parts that take gears and build vehicles. Carriers on a money point hand over gears one by one; the
// gears jump onto the vehicle, fill its see-through parts in order, and a finished vehicle is sold
// into a treasury before an empty one is set up. Progress on a vehicle is not saved.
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
class GameObject;
class MeshRenderer;
class ParticleSystem;
class Transform;
}  // namespace eng

namespace RKGame {

class Boss;
class LookAtCamera;
class Porter;
class ResourceItem;
class Treasury;
class TreasuryTrigger;

class GearSettlementPart : public Building {
    ENG_TYPE(GearSettlementPart, Building)

public:
    static constexpr const char* TAG = "GearSettlementPart";
    static constexpr float FillHoldSeconds = 0.05f;
    static constexpr float JumpSeconds = 0.35f;
    static constexpr float JumpPower = 3.0f;
    static constexpr int LandSound = SoundId::Sale;
    static void Reflect(eng::Reflector<GearSettlementPart>& r);

    std::vector<int> needs{5, 5, 5, 5, 5};  ///< gears per car part, in part order
    int price = 200;                        ///< coins for one finished vehicle
    eng::Ref<eng::Transform> carPoint;      ///< where gears land and the vehicle stands
    eng::Ref<eng::GameObject> fadeCar;      ///< see-through preview of the whole vehicle
    eng::Ref<eng::Transform> parent;        ///< root of the visible model
    std::vector<eng::Ref<eng::MeshRenderer>> fadeCarParts;  ///< one ghost per car part
    std::vector<eng::Ref<eng::GameObject>> normalCarParts;  ///< one finished part per car part
    std::vector<eng::Ref<eng::Transform>> aiPorterFindPos;  ///< where AI porters deliver
    eng::Ref<LookAtCamera> gearBubble;      ///< asks for gears
    bool isCanSpaceFillingItem = true;      ///< ready for the next gear
    bool IsCarArrived = true;               ///< a vehicle stands and takes gears
    int finishPercent = 0;                  ///< gears landed on the current part
    int finishCount = 0;                    ///< parts finished on the current vehicle

    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

    /// The boss stepped onto one of the part's money points.
    virtual void PorterEnter(Boss& boss, TreasuryTrigger& trigger) { (void)boss; (void)trigger; }
    /// A carrier stands on one of its money points (each physics step).
    virtual void PorterStay(Porter& porter);
    virtual void ResetCarState();
    /// True once the vehicle's last part is finished; from then on no gear is taken until the reset.
    virtual bool CheckFinishACar();
    /// A delivery spot for AI porters, chosen at random.
    virtual eng::Vector3 GetAiPorterFindPos();

    void Hide();
    void PlayUnlockEffect();

    int PartCount() const { return static_cast<int>(fadeCarParts.size()); }
    /// Gears still missing on the current vehicle, those already flying not subtracted.
    int RemainingNeed() const;
    int GearsInFlight() const { return static_cast<int>(flying_.size()); }

    /// A taken gear: it jumps onto the vehicle and lands after JumpSeconds.
    void FlyGear(ResourceItem& gear);
    void LandGear(ResourceItem& gear);

protected:
    void OnDestroy() override;
    eng::Routine IESpaceFillingItem(SpawnRef<ResourceItem> gear);
    /// Pays a sale into `treasury`: straight to the player while the boss stands in it.
    void Sell(Treasury* treasury);
    static void SetAlpha(eng::MeshRenderer* ghost, float alpha);
    int NeedOf(int part) const;
    bool CanTakeGear();

private:
    void RecycleFlyingGears();
    std::vector<SpawnRef<ResourceItem>> flying_;
};

/// The car's part: the finished car drives off through a lowered road block.
class CarMakingPart : public GearSettlementPart {
    ENG_TYPE(CarMakingPart, GearSettlementPart)

public:
    static constexpr const char* SellTrigger = "Sell";
    static constexpr eng::Vector3 CarHome{-3.25f, 0, 2.25f};
    static constexpr float DriveOffZ = -20.0f;
    static constexpr float SaleAt = 0.6f;
    static constexpr float ResetAt = 2.1f;
    static void Reflect(eng::Reflector<CarMakingPart>& r);

    eng::Ref<eng::Animator> doorAnimator;
    eng::Ref<eng::Transform> roadBlock;  ///< the barrier the car passes
    eng::Ref<Treasury> curTreasury;

    void Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
    bool CheckFinishACar() override;
    void ResetCarState() override;

private:
    void KillDrive();
};

class Helicopter;

/// The helicopter's part: the finished helicopter takes off; it has several treasuries.
class PlaneMakingPart : public GearSettlementPart {
    ENG_TYPE(PlaneMakingPart, GearSettlementPart)

public:
    static void Reflect(eng::Reflector<PlaneMakingPart>& r);

    eng::Ref<Helicopter> helicopter;
    std::vector<eng::Ref<Treasury>> treasuries;
    eng::Ref<Treasury> curTreasury;  ///< where the boss entered last; empty at first

    void Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void PorterEnter(Boss& boss, TreasuryTrigger& trigger) override;
    bool CheckFinishACar() override;
    void SetTreasury(Treasury* treasury);
};

/// The plane part's flying model. Its flight animation calls Qiliu, ShowWind and finally ResetCarState.
class Helicopter : public eng::Component {
    ENG_TYPE(Helicopter, eng::Component)

public:
    static constexpr const char* FlyState = "HelicopterFly";
    static constexpr int FlySound = SoundId::HelicopterFly;
    static void Reflect(eng::Reflector<Helicopter>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<eng::Animator> animator;
    eng::Ref<PlaneMakingPart> planeMakingPart;
    eng::Ref<eng::ParticleSystem> qiliu;  ///< air stream
    eng::Ref<eng::ParticleSystem> wind;

    void Fly();
    void Qiliu();
    void ShowWind();
    void ResetCarState();
    void HideWind();
};

}  // namespace RKGame
