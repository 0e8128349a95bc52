#pragma once
// The floor's exit lift: a coin pad priced at the level's amount, locked until the level's required
// unlocks are done. Paid in full it carries the boss up to the next floor; on the last level it
// shows a coming-soon look instead.
#include <cstdint>
#include <memory>
#include <string>

#include "data/SoundIds.h"
#include "engine/Object.h"
#include "shell/EventManager.h"
#include "shell/PoolPrefabBase.h"
#include "tween/Tween.h"
#include "world/PriceFloor.h"

namespace eng {
class Animator;
class BoxCollider;
class CanvasGroup;
class Material;
class Renderer;
}  // namespace eng

namespace RKGame {

class Lift : public UnlockItemObject {
    ENG_TYPE(Lift, UnlockItemObject)

public:
    static void Reflect(eng::Reflector<Lift>& r);

    static constexpr float SuccessDelay = 0.8f;
    static constexpr float DoorOpenWait = 1.3f;
    static constexpr float WalkInSeconds = 1.0f;
    static constexpr float TurnSeconds = 0.3f;
    static constexpr float HousingGrowSeconds = 0.3f;
    static constexpr int OpenSoundId = SoundId::LiftOpen;
    static constexpr int WalkInSoundId = SoundId::LiftWalkIn;
    static inline const eng::Color UnpaidFrame{1, 1, 1, 0.5f};
    static inline const eng::Color ShownFrame{1, 1, 1, 1};

    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Transform> floor;   ///< the cabin floor the boss rides on
    eng::Ref<eng::Transform> inside;  ///< where the boss walks to in the cabin
    eng::Ref<eng::Transform> parent;  ///< the housing, shown or hidden by scale
    eng::Ref<eng::Transform> lockIcon;
    /// The price shown with the lock: the lift's own label stays hidden until the lock is gone.
    eng::Ref<ItemCountUI> lockedCountUI;
    eng::Ref<eng::Renderer> liftFrame;  ///< its material is the frame's
    std::shared_ptr<eng::Material> liftFrameMat;
    eng::Ref<eng::Transform> UpDownBox;
    eng::Ref<eng::Transform> ComingSoonBox;
    eng::Ref<eng::BoxCollider> comingSoonCollider;
    eng::Ref<eng::BoxCollider> liftCollider;
    /// Without a ride-up clip ("DoorClose" state) the next floor is built this long after the door closes.
    float rideSeconds = 2.0f;
    bool isLocking = false;

    eng::Transform* Inside() const;

    void Init();
    bool CheckLocking();
    void OnUnlockAnItem(const EventArgs& args);

    std::string GetAdPosition() const override { return "next_level"; }
    void CheckEnough() override;
    void SaveData() override;
    void TriggerEnter(eng::Collider& other) override;

    void CheckSuccess();
    void GoToNextFloor();
    void ShowComingSoon();
    /// End of the ride up: the next floor is built; once per ride.
    void OnFinishGoUp();

    bool successLatched() const { return successLatched_; }
    bool listening() const { return listening_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Listen(bool on);
    void SetFrameColor(eng::Color c);
    void SetLiftColliderEnabled(bool on);
    void SetShown(const eng::Ref<eng::Transform>& node, bool shown);
    void SetLabelShown(bool shown);

    bool initialized_ = false;
    bool listening_ = false;
    bool successLatched_ = false;  ///< the full payment was acted on for this floor
    bool riding_ = false;
    tween::Sequence openSequence_;
    tween::Sequence rideSequence_;
};

/// The trigger on the coming-soon sign: a short notice on the HUD, at most once every 6 s.
class ComingSoonCollider : public eng::Component {
    ENG_TYPE(ComingSoonCollider, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }

    static constexpr int64_t CD = 6000;  ///< milliseconds between two notices
    static constexpr int NoticeAssetId = 10503;
    int64_t startTimeStamp = 0;

    /// True, remembering `nowMs`, unless the last notice came at most CD ms before it.
    bool Admit(int64_t nowMs);
    /// The notice on the main HUD; false (logged) when it cannot be shown.
    static bool ShowNotice();

protected:
    void OnTriggerEnter(eng::Collider& other) override;
};

/// The coming-soon notice (asset 10503): fades in, stays 2 s, fades out and goes back to its pool.
class ComingSoonUI : public ActivatablePoolPrefabBase {
    ENG_TYPE(ComingSoonUI, ActivatablePoolPrefabBase)

public:
    static constexpr float FadeSeconds = 0.3f;
    static constexpr float StaySeconds = 2.0f;

    eng::Ref<eng::CanvasGroup> canvasGroup;

    void OnInit(PrefabPoolManager& ppm) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

private:
    eng::Routine Show();
    tween::Tween fade_;
};

}  // namespace RKGame
