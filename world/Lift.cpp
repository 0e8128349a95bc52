/*
 * Drives the exit pad from locked to payable to paid, with timed tween sequences for the visible
 * steps. Init sets the starting look and listens for unlocks while the pad is locked;
 * OnUnlockAnItem then plays the opening and enables the trigger. Payments arrive through
 * CheckEnough, and CheckSuccess latches once before a delayed choice between GoToNextFloor and
 * ShowComingSoon. A ride ends in OnFinishGoUp, called by the animation or by a timer, which enters
 * the next level. The coming-soon sign, which the lift switches on or off, spawns a pooled notice
 * that fades and returns itself.
 */
#include "world/Lift.h"

#include <algorithm>

#include "world/actors/Boss.h"
#include "world/actors/Joystick.h"
#include "data/SoundExtension.h"
#include "data/TimeUtils.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "ui/UGuiForm.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIFormType.h"
#include "world/AiPorterPlatform.h"
#include "world/GameManager.h"
#include "world/NewUserGuideManager.h"

namespace RKGame {
namespace {
// Removal passes a delegate without a function, so the owner and this key are what tie it to the
// one that was added. Both calls must use the same key.
const char* const ListenKey = "Lift.OnUnlockAnItem";

void PlaySound(int id) {
    if (gf::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlaySound(*sound, id);
}

bool LastLevelPaid() {
    gf::SettingComponent* setting = GameEntry::Setting();
    return setting && setting->GetBool(Constant::Setting::HasUnlockedLiftInTheLastLevel);
}
}  // namespace

// OnFinishGoUp is registered by name along with the fields, so that the ride-up clip can call it
// when it ends.
void Lift::Reflect(eng::Reflector<Lift>& r) {
    r.Field("animator", &Lift::animator)
        .Field("floor", &Lift::floor)
        .Field("inside", &Lift::inside)
        .Field("parent", &Lift::parent)
        .Field("lockIcon", &Lift::lockIcon)
        .Field("lockedCountUI", &Lift::lockedCountUI)
        .Field("liftFrame", &Lift::liftFrame)
        .Field("UpDownBox", &Lift::UpDownBox)
        .Field("ComingSoonBox", &Lift::ComingSoonBox)
        .Field("comingSoonCollider", &Lift::comingSoonCollider)
        .Field("rideSeconds", &Lift::rideSeconds)
        .Method("OnFinishGoUp", &Lift::OnFinishGoUp);
}

eng::Transform* Lift::Inside() const { return inside.get(); }

void Lift::Awake() {
    if (!liftCollider) liftCollider = GetComponent<eng::BoxCollider>();
    if (auto* frame = liftFrame.get()) liftFrameMat = frame->material();
}

void Lift::Start() {
    if (initialized_) return;
    initialized_ = true;
    Init();
}

void Lift::OnDestroy() {
    Listen(false);
    openSequence_.Kill();
    rideSequence_.Kill();
    GameManager* gm = GameManager::Instance();
    // The shared pointer is cleared just when it still names this lift; the next floor's lift may
    // already have put itself there.
    if (gm && gm->goUpLift.get() == this) gm->goUpLift.reset();
}

void Lift::Listen(bool on) {
    // Repeated calls with the same value do nothing, so a listener is not added twice and
    // OnDestroy can call this whatever the state.
    if (on == listening_) return;
    listening_ = on;
    EventManager& events = EventManager::Instance();
    if (on) {
        eng::Ref<Lift> self(this);
        events.AddEventListener(Constant::Event::OnUnlockAnItem,
                                EventManager::EventDelegate(this, ListenKey, [self](const EventArgs& a) {
                                    if (Lift* lift = self.get()) lift->OnUnlockAnItem(a);
                                }));
    } else {
        events.RemoveEventListener(Constant::Event::OnUnlockAnItem, EventManager::EventDelegate(this, ListenKey, {}));
    }
}

void Lift::SetShown(const eng::Ref<eng::Transform>& node, bool shown) {
    if (auto* t = node.get()) t->gameObject()->SetActive(shown);
}

void Lift::SetLabelShown(bool shown) {
    if (auto* label = countUI.get()) label->gameObject()->SetActive(shown);
}

void Lift::SetFrameColor(eng::Color c) {
    if (liftFrameMat) liftFrameMat->set_color(c);
}

void Lift::SetLiftColliderEnabled(bool on) {
    if (auto* c = liftCollider.get()) c->set_enabled(on);
}

void Lift::Init() {
    GameManager* gm = GameManager::Instance();
    UserProxy* user = ProxyManager::UserProxy();
    const int levelPrice = gm ? gm->currentLevelConfig().SuccessItemCount : 0;
    // The amount already paid is restored from the user record, so a partly paid lift continues
    // where it stopped.
    UnlockItemObject::Init(levelPrice, user ? user->LevelSuccessPaid() : 0);
    if (auto* label = lockedCountUI.get()) label->Set(price, paid, false);
    successLatched_ = false;
    riding_ = false;
    if (auto* cabin = floor.get()) {
        const eng::Vector3 p = cabin->localPosition();
        cabin->set_localPosition({p.x, p.y, 0});
    }
    const bool locked = CheckLocking();
    SetShown(lockIcon, locked);
    if (auto* icon = lockIcon.get()) icon->set_localScale(eng::Vector3::one());
    SetLabelShown(!locked);
    SetLiftColliderEnabled(!locked);
    // Only a locked lift needs the unlock event. OnUnlockAnItem stops listening as soon as the
    // last condition is met.
    Listen(locked);
    SetFrameColor(UnpaidFrame);
    // This block must come after the lock set-up, because it overrides it: once the last level is
    // paid, the trigger and label stay off whatever CheckLocking returned.
    if (LastLevelPaid()) {
        SetFrameColor(ShownFrame);
        if (auto* housing = parent.get()) housing->set_localScale(eng::Vector3::one());
        SetLiftColliderEnabled(false);
        SetLabelShown(false);
        SetShown(UpDownBox, false);
        SetShown(ComingSoonBox, true);
        if (auto* c = comingSoonCollider.get()) c->gameObject()->SetActive(true);
    } else {
        if (auto* housing = parent.get()) housing->set_localScale(eng::Vector3::zero());
        SetShown(UpDownBox, true);
        SetShown(ComingSoonBox, false);
        if (auto* c = comingSoonCollider.get()) c->gameObject()->SetActive(false);
    }
    if (gm) gm->goUpLift = this;
}

// Recomputes the lock from the saved unlocks, and stores it as well as returning it. One missing
// id is enough to lock; an empty condition list leaves the lift open, while a list with entries
// stays locked when there is no building record.
bool Lift::CheckLocking() {
    GameManager* gm = GameManager::Instance();
    BuildingProxy* saved = ProxyManager::BuildingProxy();
    isLocking = false;
    if (gm)
        for (int id : gm->currentLevelConfig().LiftUnlockCondition)
            if (!saved || !saved->IsUnlocked(id)) isLocking = true;
    return isLocking;
}

void Lift::OnUnlockAnItem(const EventArgs&) {
    // The event may be for any item, so the whole condition list is tested again and the argument
    // is ignored.
    if (CheckLocking()) return;
    Listen(false);
    if (auto* label = countUI.get()) {
        label->gameObject()->SetActive(true);
        // The label is shown at zero size so that the sequence below can grow it after the lock
        // has shrunk.
        label->transform()->set_localScale(eng::Vector3::zero());
    }
    openSequence_.Kill();
    eng::Ref<Lift> self(this);
    auto s = tween::NewSequence();
    s.AppendInterval(1.0f);
    if (auto* icon = lockIcon.get())
        s.Append(tween::Scale(icon, 0.0f, 0.5f));
    else
        s.AppendInterval(0.5f);
    if (auto* label = countUI.get())
        s.Append(tween::Scale(label->transform(), LabelIdleScale, 0.5f));
    else
        s.AppendInterval(0.5f);
    s.AppendCallback([self] {
        Lift* lift = self.get();
        if (!lift) return;
        PlaySound(OpenSoundId);
        lift->SetShown(lift->lockIcon, false);
        // Tested again because two seconds have passed. Until this point the trigger is off, so
        // the player cannot pay during the opening.
        if (!lift->CheckLocking() && !LastLevelPaid()) lift->SetLiftColliderEnabled(true);
        if (NewUserGuideManager* guide = NewUserGuideManager::Instance()) guide->CheckGuideToLift();
    });
    s.SetTarget(this);
    openSequence_ = s;
}

void Lift::TriggerEnter(eng::Collider& other) {
    // Once paid the lift only rides; stepping out and back in starts nothing new.
    if (successLatched_ || riding_) return;
    UnlockItemObject::TriggerEnter(other);
}

void Lift::SaveData() {
    UserProxy* user = ProxyManager::UserProxy();
    if (!user) return;
    user->SetLevelSuccessPaid(paid);
}

void Lift::CheckEnough() {
    // The base check comes first because CheckSuccess reads isEnough right after it.
    UnlockItemObject::CheckEnough();
    CheckSuccess();
}

void Lift::CheckSuccess() {
    // Stands before the early return so that partial payments reach the save call too, not just
    // the one that completes the price.
    if (UserProxy* user = ProxyManager::UserProxy()) user->SaveLevelSuccessPaid();
    if (!isEnough || successLatched_) return;
    // Set before the delay, not inside the timer: further checks during those 0.8 s would
    // otherwise start a second settlement and a second ride.
    successLatched_ = true;
    TLog::game_settlement();
    eng::Ref<Lift> self(this);
    eng::Timers::Once(this, SuccessDelay, [self] {
        Lift* lift = self.get();
        if (!lift) return;
        UserProxy* user = ProxyManager::UserProxy();
        // With 10 levels, level 9 still rides up, while level 10 takes the other branch. A missing
        // user record takes that branch too.
        if (user && user->Level() < user->LevelCount()) {
            lift->GoToNextFloor();
        } else {
            // Stored before the look changes, because Init reads this setting through
            // LastLevelPaid and shows the coming-soon state directly on a later set-up.
            if (gf::SettingComponent* setting = GameEntry::Setting())
                setting->SetBool(Constant::Setting::HasUnlockedLiftInTheLastLevel, true);
            lift->ShowComingSoon();
        }
    });
}

void Lift::GoToNextFloor() {
    if (riding_) return;
    // Guards against a second ride and also arms OnFinishGoUp, which does nothing while the flag
    // is down.
    riding_ = true;
    StopPaying();
    GameManager* gm = GameManager::Instance();
    if (gm)
        if (Boss* boss = gm->m_boss.get()) boss->ClearItems();
    if (gm)
        if (Recruitment* recruitment = gm->Recruitment()) recruitment->RecruitmentRecycle();
    if (gm) {
        gm->SetGameState(GameState::Success);
        // The camera follows the lift from here on, not the boss, who is about to walk into it.
        gm->cameraTarget = transform();
    }
    SetLabelShown(false);
    SetFrameColor(ShownFrame);
    if (Joystick* joystick = Joystick::Instance()) joystick->StopBossMoving();
    if (auto* housing = parent.get()) tween::Scale(housing, 1.0f, HousingGrowSeconds).SetTarget(housing);
    if (auto* a = animator.get()) a->Play("DoorOpen");

    eng::Ref<eng::Transform> boss = gm ? gm->GetBossTransform() : nullptr;
    eng::Ref<Lift> self(this);
    // Looked up before the sequence is built and captured by value, since it decides who ends the
    // ride: the clip, or the timer started when the door closes.
    const bool hasRideClip = animator && animator->HasState(0, "DoorClose");
    rideSequence_.Kill();
    auto s = tween::NewSequence();
    // Timeline with the present constants: the door opens until 1.3 s, the boss walks in until 2.3
    // s, the door then closes and the boss turns round until 2.6 s. Without a clip the timer ends
    // the ride at about 4.3 s, 2 s after the door closes.
    s.AppendInterval(DoorOpenWait);
    s.AppendCallback([] {
        if (GameManager* g = GameManager::Instance()) g->SetBossVelocity({50, 0});
        PlaySound(WalkInSoundId);
    });
    if (boss && inside) {
        s.Append(tween::Move(boss.get(), inside->position(), WalkInSeconds).SetEase(tween::Ease::Linear));
        // Placed at an absolute time so that the turn overlaps the walk. Appending it would make
        // the boss walk first and turn afterwards.
        s.Insert(DoorOpenWait, tween::LookAt(boss.get(), inside->position(), TurnSeconds).SetEase(tween::Ease::Linear));
    } else {
        // Keeps the door from closing early when there is no boss or no target to walk to.
        s.AppendInterval(WalkInSeconds);
    }
    s.AppendCallback([self, boss, hasRideClip] {
        Lift* lift = self.get();
        if (!lift) return;
        if (auto* a = lift->animator.get()) a->Play("DoorClose");
        // The boss becomes a child of the cabin floor once the walk is over, so the rising cabin
        // carries the boss without a tween of its own.
        if (auto* b = boss.get(); b && lift->floor) b->SetParent(lift->floor.get(), true);
        if (GameManager* g = GameManager::Instance()) g->SetBossVelocity({0, 0});
        if (NewUserGuideManager* guide = NewUserGuideManager::Instance()) guide->CancelGuideToLift();
        // Without a ride-up clip nothing would call back at the end of the ride.
        if (!hasRideClip)
            eng::Timers::Once(lift, lift->rideSeconds, [self] {
                if (Lift* l = self.get()) l->OnFinishGoUp();
            });
    });
    if (boss) s.Append(tween::LookAt(boss.get(), eng::Vector3{0, 0, -1}, TurnSeconds).SetEase(tween::Ease::Linear));
    s.SetTarget(this);
    rideSequence_ = s;
}

void Lift::OnFinishGoUp() {
    // Lets through one call per ride: a clip event outside a ride, or a second one after it, must
    // not enter another level.
    if (!riding_) return;
    riding_ = false;
    if (GameManager* gm = GameManager::Instance()) gm->EnterNewLevel(true);
}

void Lift::ShowComingSoon() {
    StopPaying();
    SetLabelShown(false);
    if (auto* housing = parent.get())
        tween::Scale(housing, 1.0f, HousingGrowSeconds).SetEase(tween::Ease::OutBack).SetTarget(housing);
    SetFrameColor(ShownFrame);
    // The trigger goes off for good on this floor, so the player can stand at the sign without
    // starting a payment.
    SetLiftColliderEnabled(false);
    SetShown(UpDownBox, false);
    SetShown(ComingSoonBox, true);
    if (auto* c = comingSoonCollider.get()) c->gameObject()->SetActive(true);
    GameManager* gm = GameManager::Instance();
    if (Boss* boss = gm ? gm->m_boss.get() : nullptr) boss->SpendMoney(false);
}

// ---- coming soon

bool ComingSoonCollider::Admit(int64_t nowMs) {
    // A gap of exactly 6000 ms is still refused and 6001 ms passes. A refused call leaves the
    // stamp alone, so standing at the sign does not extend the wait.
    if (nowMs - startTimeStamp <= CD) return false;
    startTimeStamp = nowMs;
    return true;
}

bool ComingSoonCollider::ShowNotice() {
    PrefabPoolManager* pools = PrefabPoolManager::Instance();
    auto* notice = pools ? pools->Spawn<ComingSoonUI>(NoticeAssetId) : nullptr;
    if (!notice) {
        GameLog("ComingSoonCollider").Error("no coming-soon notice to show");
        return false;
    }
    UGuiForm* hud = UIComponentExtend::GetUIForm(GameEntry::UI(), UIFormType::UIMainForm);
    if (!hud) {
        GameLog("ComingSoonCollider").Warning("the main HUD is not open; no notice");
        // The notice was spawned before the HUD was looked up, so it has to go back to the pool
        // here or it would stay out with no parent.
        pools->Despawn(notice);
        return false;
    }
    eng::Transform* t = notice->transform();
    t->SetParent(hud->transform(), false);
    t->set_localPosition({0, 0, 0});
    t->set_localScale({1, 1, 1});
    return true;
}

void ComingSoonCollider::OnTriggerEnter(eng::Collider& other) {
    if (!other.CompareTag("Player")) return;
    // Admit has stored the time before the notice is tried, so a failed notice also waits out the
    // full interval.
    if (Admit(TimeUtils::GetTimeStamp(false))) ShowNotice();
}

void ComingSoonUI::OnInit(PrefabPoolManager& ppm) {
    ActivatablePoolPrefabBase::OnInit(ppm);
    if (!canvasGroup) canvasGroup = GetComponent<eng::CanvasGroup>();
}

void ComingSoonUI::OnSpawn(PrefabPoolManager& ppm) {
    ActivatablePoolPrefabBase::OnSpawn(ppm);
    if (auto* group = canvasGroup.get()) {
        // Set on each spawn, as a reused notice keeps the alpha its last life ended with.
        group->set_alpha(0);
        fade_ = tween::Fade(group, 1.0f, FadeSeconds).SetTarget(this);
    }
    StartCoroutine(Show());
}

eng::Routine ComingSoonUI::Show() {
    // The wait starts together with the fade-in, so the 2 s include its 0.3 s. The whole notice
    // lasts about 2.3 s.
    co_await eng::WaitSeconds(StaySeconds);
    // Two fades on one group would fight over its alpha, so the first is stopped and the alpha set
    // to its end value before the second begins.
    fade_.Kill();
    eng::CanvasGroup* group = canvasGroup.get();
    if (group) {
        group->set_alpha(1);
        fade_ = tween::Fade(group, 0.0f, FadeSeconds).SetTarget(this);
    }
    co_await eng::WaitSeconds(FadeSeconds);
    if (group) group->set_alpha(0);
    // Something else may have returned the notice during the waits; the test prevents a second
    // despawn.
    if (PrefabPoolManager* pools = PrefabPoolManager::Instance(); pools && IsSpawned()) pools->Despawn(this);
}

void ComingSoonUI::OnDeSpawn(PrefabPoolManager& ppm) {
    // The tween is stopped before the object goes back, so it cannot change the alpha of the next
    // use.
    fade_.Kill();
    ActivatablePoolPrefabBase::OnDeSpawn(ppm);
}

}  // namespace RKGame
