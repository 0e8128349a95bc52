#pragma once
// The tutorial: one growing step kept in the settings store, the guide pointer each step shows, the
// short camera tours when a new kind of building is unlocked, and the pointer at the exit lift while
// the player can pay for it. Buildings, pads and carriers report the moments that end a step.
#include <cstdint>

#include "engine/Math.h"
#include "engine/Player.h"
#include "engine/Routine.h"
#include "framework/Event.h"
#include "shell/EventManager.h"
#include "shell/MonoSingleton.h"
#include "shell/PoolPrefabBase.h"
#include "ui/GuideType.h"

namespace eng {
class Transform;
}  // namespace eng

namespace RKGame {

class ConveyorBelt;
class SettlementClerk;

class NewUserGuideManager : public MonoSingleton<NewUserGuideManager> {
    ENG_TYPE(NewUserGuideManager, MonoSingleton<NewUserGuideManager>)

public:
    static constexpr const char* CurrentGuideIndexKey = "kCurrentGuideIndex";
    static constexpr float InitDelay = 0.5f;
    static constexpr int RecruitmentUnlockId = 1003;
    static constexpr int FactoryUnlockId = 1002;
    static constexpr int GearLineUnlockId = 1004;
    static constexpr int CarPartUnlockId = 1011;
    static constexpr int SettlementUnlockId = 1001;

    bool ReceivesUpdates() const override { return false; }

    /// The step, read from and written to the settings store.
    int currentGuideIndex() const;
    void set_currentGuideIndex(int index);

    SpawnRef<SettlementClerk> settlementClerk;  ///< the counter built last
    SpawnRef<ConveyorBelt> conveyorBelt;        ///< the belt built last

    /// The level driver started a floor: the saved step's pointer shows again shortly after.
    void Init();
    /// Ends step `indexCheck` only when it is the current step.
    void NextGuide(int indexCheck);
    /// Shows or removes the pointers of the current step.
    void SetGuide();
    bool IsGuidingToRecruitment() const { return currentGuideIndex() == 4; }

    /// Points at the lift while it is open and the coins pay what is left of its price.
    void CheckGuideToLift();
    void EnoughCashToLift();
    void CancelGuideToLift();

    /// Camera tours still running; the game stays in the guide state until the last ends.
    int runningTours() const { return runningTours_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend struct GuideTour;

    void Subscribe();
    void Unsubscribe();
    void OnBuildingCreated(const EventArgs& args);
    void OnUnlockAnItem(const EventArgs& args);
    void OnCurrencyChange(const EventArgs& args);
    void OnUnlock(int itemId);

    eng::Routine SettlementTour();
    eng::Routine LiftTour();
    void BeginTour();
    void EndTour();
    static void PointCamera(eng::Transform* target);
    /// A point in the local space of `space`, on the ground; the point itself without a space.
    static eng::Vector3 GroundPoint(eng::Transform* space, eng::Vector3 local);

    bool subscribed_ = false;
    gf::SubscriptionId formOpened_ = 0;
    eng::TimerHandle initTimer_;
    int runningTours_ = 0;
};

}  // namespace RKGame
