#pragma once
// Price pads: tiles that take the boss's coins in small steps and, once paid, give way to the
// buildings they stand for. The coin-paid base is shared with the exit lift.
#include <memory>
#include <string>

#include "data/SoundIds.h"
#include "data/records/BuildingProxy.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "tween/Tween.h"
#include "data/LevelConfig.h"
#include "world/TUnit.h"

namespace eng {
class Animator;
class Collider;
class Material;
class SpriteRenderer;
class TextLabel3D;
class Transform;
}  // namespace eng

namespace RKGame {

class Boss;

/// The label of what is left to pay.
class ItemCountUI : public eng::Component {
    ENG_TYPE(ItemCountUI, eng::Component)

public:
    static void Reflect(eng::Reflector<ItemCountUI>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<eng::TextLabel3D> text;
    eng::Ref<eng::Animator> animator;  ///< has the trigger "Scale"

    /// Shows price - paid; `anim` pulses the label.
    void Set(int price, int paid, bool anim);
    std::string shown() const;
};

/// Free spots beside things on the floor, and the side a direction lies on.
struct VectorTool {
    /// The first of left, right, forward, back (3 units out, turned with the building root) where a
    /// sphere of radius 1 touches no building; zero when none is free. `radius` is not used.
    static eng::Vector3 GetEmptyPlaceNearBy(eng::Transform* node, float radius = 1.0f);
    /// 1, -1 or 0: the sign of dot(cross(forward, target), up).
    static float AngleDir(eng::Vector3 forward, eng::Vector3 target, eng::Vector3 up);
};

/// A coin-paid pad: while the boss stands on it, it takes about a fifteenth of its price every 0.2 s.
class UnlockItemObject : public TUnit {
    ENG_TYPE(UnlockItemObject, TUnit)

public:
    static void Reflect(eng::Reflector<UnlockItemObject>& r);

    static constexpr int CoinItemId = 1;
    static constexpr int PayEffectId = 12002;
    static constexpr int PaySoundId = SoundId::Coin;
    static constexpr int BoxOfCashAssetId = 402;
    static constexpr float LabelIdleScale = 0.8f;
    static constexpr float LabelGrowSeconds = 0.5f;
    static constexpr float StepSeconds = 0.2f;
    static constexpr float PaySoundGap = 0.1f;
    static constexpr float NoCoinsWaitSeconds = 2.0f;
    static constexpr float StepsPerPrice = 15.0f;

    eng::Ref<ItemCountUI> countUI;
    eng::Ref<eng::Transform> placePoint;  ///< where the paid coins land
    bool showCash = false;                ///< a box of cash may appear beside this pad
    int price = 0;
    int paid = 0;
    bool isEnough = false;
    tween::Tween tweener;  ///< the label's scale tween
    bool canPlaceItem = false;  ///< paying is in progress

    void Init(int price, int paid);

    virtual std::string GetAdPosition() const { return "unlock_item"; }
    virtual void CheckEnough();
    virtual void SaveData() {}

    void TriggerEnter(eng::Collider& other) override;
    void TriggerStay(eng::Collider& other) override;
    void TriggerExit(eng::Collider& other) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

    /// The picture of paying: one coin flies from the boss onto the pad.
    void ReduceResource(Boss* boss);
    void CreateABoxOfCash();

    /// The boss's collider (or one tagged "Player").
    static bool IsBoss(const eng::Collider& other);

protected:
    /// The label growing, then paying; what a pad does when the boss steps on it.
    void StartPaying();
    void StopPaying();
    eng::Routine Consume();
    eng::Transform* Label() const;

    eng::RoutineHandle consuming_;
};

/// A pad of the level layout that unlocks buildings.
class PriceFloor : public UnlockItemObject {
    ENG_TYPE(PriceFloor, UnlockItemObject)

public:
    static void Reflect(eng::Reflector<PriceFloor>& r);
    static constexpr float UnlockDelay = 0.9f;
    /// Flat on the pad, its face up and its lines along the game camera's right, so the price reads
    /// upright from above; the camera looks along +z without turning.
    static inline const eng::Vector3 LabelEuler{90, 0, 0};

    int unlockItemId = -1;
    PriceFloorPoolTransform priceFloorPoolTransform;
    std::shared_ptr<UnlockBuildingData> unlockBuildingData;  ///< shared with the building record

    virtual void Init(const PriceFloorPoolTransform& config, std::shared_ptr<UnlockBuildingData> data);
    void SaveData() override;
    void CheckEnough() override;
    void OnSpawn(PrefabPoolManager& ppm) override;

    // The preview bubble over the pad.
    virtual void ShowUnlockBubble();
    void HideUnlockBubble();
    void SetUnlockBubbleScale();
    /// Bubble size for a boss `distance` pad-scale units away: 1 up close, 0.5 from 3 on.
    static float BubbleSizeAt(float distance);

    /// Once paid: the pad goes and its buildings come 0.9 s later, once per life.
    void CheckCanCreateBuilding();

protected:
    bool unlockScheduled_ = false;
};

/// A tutorial pad: paid on level 1, it moves the tutorial on from `guideIndex`.
class PriceFloorGuide : public PriceFloor {
    ENG_TYPE(PriceFloorGuide, PriceFloor)

public:
    static void Reflect(eng::Reflector<PriceFloorGuide>& r);
    int guideIndex = -1;
    void CheckEnough() override;
};

/// A tutorial pad that moves the tutorial on as soon as the boss comes near.
class PriceFloorGuide2 : public PriceFloor {
    ENG_TYPE(PriceFloorGuide2, PriceFloor)

public:
    static void Reflect(eng::Reflector<PriceFloorGuide2>& r);
    int guideIndex = -1;
    void ShowUnlockBubble() override;
};

/// A pad paid by watching a rewarded ad: a ring fills while the boss stands on it, then the ad is asked for.
class AdPriceFloor : public PriceFloor {
    ENG_TYPE(AdPriceFloor, PriceFloor)

public:
    static void Reflect(eng::Reflector<AdPriceFloor>& r);
    static constexpr float FillSeconds = 1.0f;
    static constexpr const char* AngleProperty = "_Angle";

    eng::Ref<eng::SpriteRenderer> ring;  ///< the fill ring
    std::shared_ptr<eng::Material> ringMaterial;
    std::string placement;
    tween::Sequence ringTween;

    void Init(const PriceFloorPoolTransform& config, std::shared_ptr<UnlockBuildingData> data) override;
    void SetAdProcessBarActive(bool active);
    void TriggerEnter(eng::Collider& other) override;
    void TriggerExit(eng::Collider& other) override;
    void OnInit(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

    float angle() const;
    /// The ad has paid: the pad is done.
    void OnRewarded();

private:
    void SetAngle(float degrees);
    eng::Transform* Ring() const;
};

}  // namespace RKGame
