/*
 * Drives the tutorial from one step number in the settings store: a game moment calls NextGuide
 * with the step it ends, and on a match the number grows and SetGuide redraws the floor pointers.
 * Unlock events start camera tours, coroutines that hold the game in the guide state, and the
 * tours of new buildings also end a step. The lift pointer runs apart from the steps and is worked
 * out afresh on each currency change and when the guide form opens. Awake and Init both call
 * Subscribe, which skips whatever is already registered.
 */
#include "world/NewUserGuideManager.h"

#include <any>
#include <string>

#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "framework/FrameworkEvents.h"
#include "framework/SettingComponent.h"
#include "framework/UIForm.h"
#include "services/TLog.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "world/AiPorterPlatform.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"
#include "world/FactoryImprovement.h"
#include "world/FloorGuide.h"
#include "world/GameManager.h"
#include "world/GearSettlementPart.h"
#include "world/Lift.h"
#include "world/SettlementClerk.h"

namespace RKGame {
namespace {

// Steps 0 to 2 use bare numbers as pointer keys, so a GuideType value equal to one of those would
// address the same pointer.
constexpr int Key(GuideType t) { return static_cast<int>(t); }

// Without an installed FloorGuide the point is dropped, not kept for later. That is why the lift
// check runs again once the guide form has opened.
void Show(int key, eng::Vector3 point) {
    if (FloorGuide* guide = FloorGuide::Installed()) guide->SetGuidePoint(key, point);
}
void Remove(int key) {
    if (FloorGuide* guide = FloorGuide::Installed()) guide->RemoveGuidePoint(key);
}

eng::Transform* BuildingRoot() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->buildingRoot.get() : nullptr;
}

// A missing user record gives 0, which matches none of the level 1, 2 and 3 checks in OnUnlock.
int PlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->Level() : 0;
}

}  // namespace

/// The tour of a newly unlocked building: it hides, the camera goes to it, it shows itself with its
/// unlock effect, and the camera returns to the boss. `step` ends when the building shows, or at the
/// end when `stepAtEnd`.
struct GuideTour {
    // The three waits add up to 6 seconds: the camera moves at 2, the building appears at 3 and
    // the tour ends at 6.
    static constexpr float HiddenSeconds = 2.0f;
    static constexpr float LookSeconds = 1.0f;
    static constexpr float ShownSeconds = 3.0f;

    // The building is looked up again after each wait because it may be gone by then. The tour
    // still runs to its end without it, so BeginTour keeps its matching EndTour and the step is
    // not stuck. `self` is a plain reference and must outlive the routine.
    template <class T>
    static eng::Routine Unlocked(NewUserGuideManager& self, SpawnRef<T> building, int step, bool stepAtEnd) {
        self.BeginTour();
        if (T* b = building.get()) b->Hide();
        co_await eng::WaitSeconds(HiddenSeconds);
        if (T* b = building.get()) NewUserGuideManager::PointCamera(b->transform());
        co_await eng::WaitSeconds(LookSeconds);
        if (T* b = building.get()) b->PlayUnlockEffect();
        // Ending the step here lets its successor's pointer appear while the camera is still on
        // the building: the recruitment tour ends step 3, and step 4 points at that same building.
        if (!stepAtEnd) self.NextGuide(step);
        co_await eng::WaitSeconds(ShownSeconds);
        // The tour is closed before the step ends, so a pointer that lies elsewhere shows only
        // after the guide state has been released.
        self.EndTour();
        if (stepAtEnd) self.NextGuide(step);
    }
};

// ---- the step

int NewUserGuideManager::currentGuideIndex() const {
    // A player without a saved step starts at 0, and so does a game without a settings store.
    gf::SettingComponent* setting = GameEntry::Setting();
    return setting ? setting->GetInt(CurrentGuideIndexKey, 0) : 0;
}

// Without a store the number does not change, so a caller reading it back still sees the old step.
void NewUserGuideManager::set_currentGuideIndex(int index) {
    gf::SettingComponent* setting = GameEntry::Setting();
    if (!setting) {
        GameLog("NewUserGuideManager").Error("no settings store; the guide step is not kept");
        return;
    }
    setting->SetInt(CurrentGuideIndexKey, index);
    // Progress: written at once so a crash right after a step does not replay it.
    setting->Save();
}

void NewUserGuideManager::Init() {
    Subscribe();
    // A floor started again within the delay replaces the pending call, so the pointer is restored
    // once.
    initTimer_.Cancel();
    // Buildings restored before the manager listened still count as the last ones built.
    if (GameManager* gm = GameManager::Instance()) {
        // The list is walked from its end and the first belt still spawned is taken. A belt
        // already held, for instance from a creation event, is kept.
        if (!conveyorBelt)
            for (auto it = gm->ConveyorBelts().rbegin(); it != gm->ConveyorBelts().rend() && !conveyorBelt; ++it)
                if (ConveyorBelt* belt = it->get(); belt && belt->IsSpawned()) conveyorBelt = belt;
        if (!settlementClerk)
            for (auto it = gm->SettlementClerks().rbegin(); it != gm->SettlementClerks().rend() && !settlementClerk; ++it)
                if (SettlementClerk* clerk = it->get(); clerk && clerk->IsSpawned()) settlementClerk = clerk;
    }
    eng::Ref<NewUserGuideManager> self(this);
    initTimer_ = eng::Timers::Once(this, InitDelay, [self] {
        if (NewUserGuideManager* guide = self.get()) guide->SetGuide();
    });
}

// Reports may come late or twice: at step 4 a second NextGuide(3) changes nothing, while
// NextGuide(4) moves on to 5.
void NewUserGuideManager::NextGuide(int indexCheck) {
    const int step = currentGuideIndex();
    if (step != indexCheck) return;
    // The store has to be written before SetGuide, which reads the step back from it.
    set_currentGuideIndex(step + 1);
    SetGuide();
    // Only on reaching a step; restoring its pointer after a restart tracks nothing.
    if (step + 1 == 1) TLog::novice_level_1(2);
    else if (step + 1 == 2) TLog::novice_level_1(3);
}

// The height is not flattened here. Callers pass y = 0, which puts the point on the plane of
// `space`.
eng::Vector3 NewUserGuideManager::GroundPoint(eng::Transform* space, eng::Vector3 local) {
    return space ? space->TransformPoint(local) : local;
}

// Each step clears just the pointer left by the steps right before it, so steps must be passed one
// at a time or an old pointer stays on the floor. Running the same step again is fine, as Init
// does after a restart.
void NewUserGuideManager::SetGuide() {
    GameManager* gm = GameManager::Instance();
    eng::Transform* root = BuildingRoot();
    auto showAtRoot = [root](int key, eng::Vector3 local) {
        if (root) Show(key, GroundPoint(root, local));
    };
    const int step = currentGuideIndex();
    switch (step) {
        case 0:
            showAtRoot(0, {2.55f, 0, -6.7f});
            break;
        case 1:
            Remove(0);
            showAtRoot(1, {5, 0, 0.7f});
            break;
        case 2:
            Remove(1);
            showAtRoot(2, {4, 0, 2});
            break;
        // No pointer here: the step waits for the recruitment unlock, whose tour ends it.
        case 3:
            Remove(2);
            break;
        case 4:
            // The offset is local to the building, so the pointer follows wherever it is placed.
            // Without the building nothing is shown and the step stays.
            if (RKGame::Recruitment* recruitment = gm ? gm->Recruitment() : nullptr)
                Show(Key(GuideType::Recruitment), GroundPoint(recruitment->transform(), {1.4f, 0, -2}));
            break;
        case 5:
            Remove(Key(GuideType::Recruitment));
            break;
        case 6:
            if (RKGame::FactoryImprovement* office = gm ? gm->FactoryImprovement() : nullptr)
                Show(Key(GuideType::FactoryImprovement), GroundPoint(office->transform(), {0, 0, -3.5f}));
            break;
        case 7:
            Remove(Key(GuideType::FactoryImprovement));
            break;
        case 8:
            showAtRoot(Key(GuideType::CarMakingPartUnlock), {-9.64f, 0, 4});
            break;
        case 9:
            Remove(Key(GuideType::CarMakingPartUnlock));
            break;
        case 10:
            showAtRoot(Key(GuideType::CarMakingPartPickGear), {-11.97f, 0, 7.46f});
            break;
        case 11:
            Remove(Key(GuideType::CarMakingPartPickGear));
            showAtRoot(Key(GuideType::CarMakingPartPlaceGear), {-20.7f, 0, 6.5f});
            break;
        default:
            // The default case also receives negative numbers, which have no pointer to clear.
            // From 12 on the tutorial's last pointer is removed, again on every later call.
            if (step >= 12) Remove(Key(GuideType::CarMakingPartPlaceGear));
            break;
    }
}

// ---- the lift pointer

void NewUserGuideManager::CheckGuideToLift() {
    GameManager* gm = GameManager::Instance();
    UserProxy* user = ProxyManager::UserProxy();
    ItemProxy* items = ProxyManager::ItemProxy();
    Lift* lift = gm ? gm->goUpLift.get() : nullptr;
    // With anything missing the price cannot be judged, so the pointer is taken away rather than
    // left standing from an earlier check.
    if (!gm || !user || !items || !lift) {
        CancelGuideToLift();
        return;
    }
    // What was already paid counts: a price of 500 with 200 paid leaves 300, so 299 coins hide the
    // pointer and 300 show it.
    const int need = gm->currentLevelConfig().SuccessItemCount - user->LevelSuccessPaid();
    const int coins = items->ItemCount(ItemProxy::kCoinId);
    const bool locked = lift->CheckLocking();
    const bool lastLevel = user->Level() >= user->LevelCount();
    if (need <= 0 || locked || coins < need || lastLevel) CancelGuideToLift();
    else EnoughCashToLift();
}

// Neither coins nor lock are checked here; CheckGuideToLift decides that first.
void NewUserGuideManager::EnoughCashToLift() {
    GameManager* gm = GameManager::Instance();
    Lift* lift = gm ? gm->goUpLift.get() : nullptr;
    if (!lift) return;
    // A lift without an inside marker is pointed at by its own position.
    eng::Transform* inside = lift->Inside();
    Show(Key(GuideType::EnoughCoinToLift), (inside ? inside : lift->transform())->position());
}

void NewUserGuideManager::CancelGuideToLift() { Remove(Key(GuideType::EnoughCoinToLift)); }

// ---- events

void NewUserGuideManager::Awake() { Subscribe(); }

// The listeners and the timer are bound to this object, so they go before the base class finishes
// the teardown.
void NewUserGuideManager::OnDestroy() {
    Unsubscribe();
    initTimer_.Cancel();
    MonoSingleton<NewUserGuideManager>::OnDestroy();
}

void NewUserGuideManager::Subscribe() {
    // Two separate guards: `subscribed_` covers these three listeners, `formOpened_` the
    // framework's event. A call that found no event component can be completed by a later one
    // without adding these three twice.
    if (!subscribed_) {
        subscribed_ = true;
        EventManager& events = EventManager::Instance();
        events.AddEventListener(Constant::Event::OnBuildingCreated, EventDelegate(this, &NewUserGuideManager::OnBuildingCreated));
        events.AddEventListener(Constant::Event::OnUnlockAnItem, EventDelegate(this, &NewUserGuideManager::OnUnlockAnItem));
        events.AddEventListener(Constant::Event::CurrencyChange, EventDelegate(this, &NewUserGuideManager::OnCurrencyChange));
    }
    // Made at launch, before the framework's components are looked up: it listens to them from Init on.
    if (formOpened_) return;
    if (gf::EventComponent* framework = GameEntry::Event()) {
        eng::Ref<NewUserGuideManager> self(this);
        formOpened_ = framework->Subscribe<gf::OpenUIFormSuccessEventArgs>(
            [self](const void*, const gf::OpenUIFormSuccessEventArgs& e) {
                // The event comes for every form that opens, so others than the guide form are
                // filtered out.
                NewUserGuideManager* guide = self.get();
                FloorGuide* form = FloorGuide::Installed();
                if (guide && e.uiForm && form && form->IsGuideForm(e.uiForm->Logic())) guide->CheckGuideToLift();
            },
            this);
    }
}

// Removal builds its delegates from the same object and method pairs as Subscribe, so a listener
// added there needs its line here too.
void NewUserGuideManager::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    EventManager& events = EventManager::Instance();
    events.RemoveEventListener(Constant::Event::OnBuildingCreated, EventDelegate(this, &NewUserGuideManager::OnBuildingCreated));
    events.RemoveEventListener(Constant::Event::OnUnlockAnItem, EventDelegate(this, &NewUserGuideManager::OnUnlockAnItem));
    events.RemoveEventListener(Constant::Event::CurrencyChange, EventDelegate(this, &NewUserGuideManager::OnCurrencyChange));
    // The framework may already be gone at shutdown, and Check makes sure the handler is still
    // registered before it is removed.
    if (gf::EventComponent* framework = GameEntry::Event();
        framework && formOpened_ && framework->Check(gf::OpenUIFormSuccessEventArgs::EventId, formOpened_))
        framework->Unsubscribe(gf::OpenUIFormSuccessEventArgs::EventId, formOpened_);
    // Zero means not subscribed, which lets a later Subscribe register again.
    formOpened_ = 0;
}

void NewUserGuideManager::OnBuildingCreated(const EventArgs& args) {
    if (args.empty()) return;
    // The cast matches the stored type exactly: the sender must pass a `Building*`, since a
    // pointer to a derived class would give null here.
    const auto* created = std::any_cast<RKGame::Building*>(&args.front());
    if (!created || !*created) return;
    if (auto* clerk = dynamic_cast<SettlementClerk*>(*created)) settlementClerk = clerk;
    else if (auto* belt = dynamic_cast<ConveyorBelt*>(*created)) conveyorBelt = belt;
}

void NewUserGuideManager::OnUnlockAnItem(const EventArgs& args) {
    const int* id = args.empty() ? nullptr : std::any_cast<int>(&args.front());
    if (!id) {
        GameLog("NewUserGuideManager").Error("an unlock came without its id");
        return;
    }
    OnUnlock(*id);
}

// The arguments are ignored because the check reads the current balance itself.
void NewUserGuideManager::OnCurrencyChange(const EventArgs&) { CheckGuideToLift(); }

// At most one branch runs per unlock, and their order decides. The lift is tested before the
// recruitment, factory, gear line and car part ids, and on any level, but only against the first
// of the floor's lift conditions.
void NewUserGuideManager::OnUnlock(int itemId) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const int level = PlayerLevel();
    const auto& liftConditions = gm->currentLevelConfig().LiftUnlockCondition;
    if (level == 1 && itemId == SettlementUnlockId) {
        TLog::novice_level_1(4);
        StartCoroutine(SettlementTour());
    } else if (!liftConditions.empty() && itemId == liftConditions.front()) {
        if (gm->goUpLift) {
            TLog::novice_level_1(6);
            StartCoroutine(LiftTour());
        }
    } else if (itemId == RecruitmentUnlockId && level == 2) {
        if (RKGame::Recruitment* recruitment = gm->Recruitment())
            StartCoroutine(GuideTour::Unlocked(*this, SpawnRef<RKGame::Recruitment>(recruitment), 3, false));
        else NextGuide(3);  // nothing to show; the step must not stall
    } else if (itemId == FactoryUnlockId && level == 3) {
        if (RKGame::FactoryImprovement* office = gm->FactoryImprovement())
            StartCoroutine(GuideTour::Unlocked(*this, SpawnRef<RKGame::FactoryImprovement>(office), 5, false));
        else NextGuide(5);
    } else if (level == 3 && itemId == GearLineUnlockId) {
        // Steps 6 and 7 need not have happened; past 8 the step stays where it is.
        if (currentGuideIndex() < 8) {
            // Written directly, without SetGuide, so the pointer of step 6 never flashes up. From
            // step 5 the store goes 6, 7, 8: reaching 7 removes the office pointer, reaching 8
            // shows the next one.
            set_currentGuideIndex(6);
            NextGuide(6);
            NextGuide(7);
        }
    } else if (level == 3 && itemId == CarPartUnlockId) {
        // The step ends after the tour here, so the pointer of step 10 waits until the camera is
        // done.
        if (RKGame::CarMakingPart* part = gm->CarMakingPart())
            StartCoroutine(GuideTour::Unlocked(*this, SpawnRef<RKGame::CarMakingPart>(part), 9, true));
        else NextGuide(9);
    }
}

// ---- tours

void NewUserGuideManager::BeginTour() {
    // Tours can overlap, so they are counted. With two running, the first to end leaves 1 and the
    // guide state stays; the second brings the game back to playing.
    ++runningTours_;
    if (GameManager* gm = GameManager::Instance()) gm->SetGameState(GameState::Guide);
}

void NewUserGuideManager::EndTour() {
    if (runningTours_ > 0) --runningTours_;
    if (runningTours_ > 0) return;
    // A floor that changed meanwhile keeps the state it was given.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->gameState() == GameState::Guide) gm->SetGameState(GameState::Playing);
}

void NewUserGuideManager::PointCamera(eng::Transform* target) {
    if (GameManager* gm = GameManager::Instance()) gm->cameraTarget = target;
}

eng::Routine NewUserGuideManager::SettlementTour() {
    BeginTour();
    // A missing belt or clerk is skipped together with its wait, so the tour lasts 5 seconds with
    // both and ends at once with neither. No step ends here.
    if (ConveyorBelt* belt = conveyorBelt.get()) {
        PointCamera(belt->transform());
        co_await eng::WaitSeconds(2.0f);
    }
    // Looked up only after the belt's wait, so a counter built in the meantime is still visited.
    if (SettlementClerk* clerk = settlementClerk.get()) {
        eng::Transform* point = clerk->guideCameraTargetPoint.get();
        PointCamera(point ? point : clerk->transform());
        clerk->PlayGuideAnim();
        co_await eng::WaitSeconds(3.0f);
    }
    EndTour();
}

eng::Routine NewUserGuideManager::LiftTour() {
    BeginTour();
    GameManager* gm = GameManager::Instance();
    if (Lift* lift = gm ? gm->goUpLift.get() : nullptr) PointCamera(lift->transform());
    co_await eng::WaitSeconds(3.0f);
    EndTour();
}

}  // namespace RKGame
