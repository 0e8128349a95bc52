/*
 * Runs a sales counter whose truck takes goods from porters and drives off when full. TriggerStay
 * takes one item at a time, FillingItem sends it jumping into the next slot, and Sell pays for it
 * on landing and shows a package in its place. A full load starts the trip: TruckMoveFull,
 * DriveBack and TruckReset follow each other through tween completions, and IsCarArrived keeps the
 * counter closed meanwhile. The boss walking in starts a delayed ad that walking out cancels. The
 * ship version changes just the sounds and an effect.
 */
#include "world/SettlementClerk.h"

#include <algorithm>

#include "world/actors/Boss.h"
#include "world/actors/Porter.h"
#include "ads/ZNAdManager.h"
#include "data/SoundExtension.h"
#include "data/SoundIds.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "tween/Tween.h"
#include "world/EffectBase.h"
#include "world/GameManager.h"
#include "world/LevelColorMgr.h"
#include "world/ResourceItem.h"
#include "world/RewardedProps.h"
#include "world/RewardedPropsManager.h"
#include "world/Treasury.h"
#include "world/UnitCreator.h"

namespace RKGame {

namespace {

void PlaySound(int id) {
    if (gf::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlaySound(*sound, id);
}

int PlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    // Without a user record the level is 0, so the tests for level 2 and up and for exactly level
    // 1 both fail.
    return user ? user->Level() : 0;
}

void Tint(eng::Renderer* renderer, LevelColorType type) {
    if (!renderer) return;
    const auto& materials = renderer->materials();
    // Only the first material is coloured; a renderer without one is left as it is.
    if (materials.empty() || !materials[0]) return;
    materials[0]->set_color(LevelColorMgr::Instance().GetColor(type));
}

}  // namespace

void SettlementClerk::Reflect(eng::Reflector<SettlementClerk>& r) {
    r.Field("guideCameraTargetPoint", &SettlementClerk::guideCameraTargetPoint)
        .Field("TruckPiece", &SettlementClerk::TruckPiece)
        .Field("Truck", &SettlementClerk::Truck)
        .Field("OverseerBornPoint", &SettlementClerk::OverseerBornPoint)
        .Field("clerkAnimator", &SettlementClerk::clerkAnimator)
        .Field("shakeAnimator", &SettlementClerk::shakeAnimator)
        .Field("treasury", &SettlementClerk::treasury)
        .Field("TruckMovePoints", &SettlementClerk::TruckMovePoints)
        .Field("DuckBubbleObj", &SettlementClerk::DuckBubbleObj)
        .Field("PieceMoneyTrasf", &SettlementClerk::PieceMoneyTrasf)
        .Field("FenceRender", &SettlementClerk::FenceRender)
        .Field("CarRender", &SettlementClerk::CarRender)
        .Field("AiPorterFindPos", &SettlementClerk::AiPorterFindPos);
}

eng::Vector3 SettlementClerk::GetResourceItemPosition(int index) {
    // Slots fill two to a row, six rows to a layer. Index 17 gives layer 1 with remainder 5, so
    // row 2 and column 1, which is the position (1, 0.45, 1.4).
    const int layer = index / 12;
    const int r = index - 12 * layer;
    const int row = r / 2;
    const int column = r - 2 * row;
    return {static_cast<float>(column), static_cast<float>(layer) * 0.45f, static_cast<float>(row) * 0.7f};
}

bool SettlementClerk::HasTruckPoint(int i) const {
    // The index is checked for range first; an entry that is in range but empty counts as missing
    // too.
    return i >= 0 && static_cast<size_t>(i) < TruckMovePoints.size() && TruckMovePoints[static_cast<size_t>(i)];
}

eng::Vector3 SettlementClerk::TruckPoint(int i) const {
    // A missing point falls back to where the truck stands, so a drive to it stays in place and
    // its completion can still carry the trip on. Without a truck the counter's own position is
    // used.
    if (HasTruckPoint(i)) return TruckMovePoints[static_cast<size_t>(i)]->position();
    return Truck ? Truck->position() : transform()->position();
}

// ---- life ----

void SettlementClerk::OnSpawn(PrefabPoolManager& ppm) {
    Building::OnSpawn(ppm);
    // A hold or a trip cut short by the last recycle must not keep the counter closed.
    isCanSpaceFillingItem = true;
    if (eng::Transform* truck = Truck.get()) {
        // A drive left from the last life would pull the truck away again after it is placed at
        // the loading point.
        tween::KillAll(truck);
        truck->gameObject()->SetActive(true);
        if (HasTruckPoint(1)) truck->set_position(TruckPoint(1));
    }
    // A virtual call: it opens the counter with an empty load, and for a ship it also switches the
    // effect off.
    TruckReset();
    SetCarAndPieceColor();
    ShowOverseerPlatform();
}

void SettlementClerk::OnDeSpawn(PrefabPoolManager& ppm) {
    StopDelayedAd();
    if (eng::Transform* truck = Truck.get()) tween::KillAll(truck);
    // Must come before the list is cleared elsewhere, because these references are how the counter
    // finds its packages again.
    RecyclePackages();
    if (TUnit* pad = overseerPlatform_.get()) pad->DoRecycle();
    // An empty reference is what lets ShowOverseerPlatform make a new pad in the next life.
    overseerPlatform_.reset();
    Building::OnDeSpawn(ppm);
    // Drops the wait whoever registered it, this counter or a closed box, so no box is made for a
    // counter that has gone.
    if (RewardedPropsManager* props = RewardedPropsManager::Instance())
        props->UnregistRewardedPropsEvent(RewardedPropsEventType::BoxOfDiamondShowInterval);
}

void SettlementClerk::OnDestroy() {
    StopDelayedAd();
    Building::OnDestroy();
}

void SettlementClerk::Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) {
    Building::Init(std::move(data), config);
    if (eng::Transform* truck = Truck.get()) truckAnimator = truck->GetComponent<eng::Animator>();
    if (Treasury* t = treasury.get())
        t->Init(buildingData, 0);
    else
        GameLog(TAG).Error("no treasury");
    // Below level 2 no wait is started from here, so the counter brings no ad box.
    if (PlayerLevel() < 2) return;
    RewardedPropsManager* props = RewardedPropsManager::Instance();
    if (!props) return;
    SpawnRef<SettlementClerk> self(this);
    // If the wait is already running, this starts its time again and the callbacks it has stay in
    // use.
    props->RegistRewardedPropsEvent(RewardedPropsEventType::BoxOfDiamondShowInterval, nullptr, [self] {
        SettlementClerk* counter = self.get();
        if (!counter) return;
        TUnit* unit = UnitCreator::Instance().CreateUnit(BoxOfDiamondAsset, counter->transform(), {6, 0, 1}, {0, 0, 0}, {1, 1, 1},
                                                         true, true);
        // Marks the box as an ad box, so that walking into it opens the dialog instead of paying
        // at once.
        if (auto* box = unit ? unit->GetComponent<BoxOfDiamond>() : nullptr) box->needAds = true;
    });
}

void SettlementClerk::OnUpdate(float delta) {
    Building::OnUpdate(delta);
    // The N key fetches the level colours again and applies them while the game runs.
    if (eng::Input::GetKeyDown(eng::KeyCode::N)) SetCarAndPieceColor();
}

void SettlementClerk::SetCarAndPieceColor() {
    Tint(FenceRender.get(), LevelColorType::SettlementPiece);
    Tint(CarRender.get(), LevelColorType::SettlementCar);
}

void SettlementClerk::ShowOverseerPlatform() {
    if (PlayerLevel() < 2) return;
    GameManager* gm = GameManager::Instance();
    // An existing pad is kept, so calling this again doesn't put a second one on the floor.
    if (!gm || overseerPlatform_) return;
    const eng::Vector3 at = OverseerBornPoint ? OverseerBornPoint->position() : transform()->position();
    overseerPlatform_ = gm->CreatOverseerPlatform(transform(), at, {0, 0, 0});
}

// ---- taking goods ----

void SettlementClerk::TriggerStay(eng::Collider& other) {
    Building::TriggerStay(other);
    // Both gates come before ReduceStackItem, because that call takes the item off the porter. An
    // item taken while the truck is away would have no slot to go to.
    if (!isCanSpaceFillingItem || !IsCarArrived) return;
    Porter* porter = GoodsStorage::DealingPorter(other);
    if (!porter) return;
    ResourceItem* item = porter->ReduceStackItem(ItemCollectType::Stack);
    if (!item) return;
    StartCoroutine(IESpaceFillingItem(item));
}

eng::Routine SettlementClerk::IESpaceFillingItem(SpawnRef<ResourceItem> item) {
    if (ResourceItem* it = item.get()) FillingItem(*it);
    // Closes the counter for FillHoldSeconds after each item, so a porter's stack goes over piece
    // by piece rather than in one burst.
    isCanSpaceFillingItem = false;
    co_await eng::WaitSeconds(FillHoldSeconds);
    isCanSpaceFillingItem = true;
}

void SettlementClerk::FillingItem(ResourceItem& item) {
    // Without a bed the counter itself becomes the parent, and the slots are laid out from there.
    eng::Transform* bed = TruckPiece ? TruckPiece.get() : transform();
    eng::Transform* t = item.transform();
    TUnit* made = nullptr;
    if (GameManager* gm = GameManager::Instance())
        made = gm->CreatTruckPackageItem(bed, t->position());
    else
        made = UnitCreator::Instance().CreateUnit(TruckPackageItem::AssetId, bed, t->position(), {0, 0, 0}, {1, 1, 1}, false, false);
    // A failed cast leaves package null; the wrong unit is recycled and the sale goes on without a
    // picture.
    auto* package = dynamic_cast<TruckPackageItem*>(made);
    if (made && !package) {
        GameLog(TAG).Error("asset 22099 is not a truck package");
        made->DoRecycle();
    }
    // Hidden until Sell, so the player sees the goods jump and not the package that will replace
    // them.
    if (package) package->gameObject()->SetActive(false);

    t->SetParent(bed, true);
    // Movement left over from the porter's stack would pull against the jump.
    tween::KillAll(t);
    SpawnRef<ResourceItem> itemRef(&item);
    SpawnRef<TruckPackageItem> packageRef(package);
    SpawnRef<SettlementClerk> self(this);
    tween::LocalRotate(t, {0, 0, 0}, JumpSeconds).SetTarget(t);
    // LoadedCount() is read before the push_back below, so the first item of a load aims at slot
    // 0.
    tween::LocalJump(t, GetResourceItemPosition(LoadedCount()), 3.0f, 1, JumpSeconds)
        .SetEase(tween::Ease::Linear)
        .SetTarget(t)
        .OnComplete([self, itemRef, packageRef] {
            // The sale hangs on the landing. The three references let it find out whether counter,
            // item and package are still in the same life.
            if (SettlementClerk* counter = self.get()) counter->Sell(itemRef, packageRef);
        });

    PlayClerkAnima();
    // A package that could not be made still takes its slot, so the trip and the slots stay in step.
    FilledItems.push_back(packageRef);
    SetDuckBubbleActive(false);
    // Tested after the push, so the item that fills the last slot starts the trip as its jump
    // begins; its sale still comes from its own tween.
    if (LoadedCount() == FillMaxNum() && IsCarArrived) TruckMoveFull();
}

void SettlementClerk::Sell(SpawnRef<ResourceItem> itemRef, SpawnRef<TruckPackageItem> packageRef) {
    ResourceItem* item = itemRef.get();
    // An item that was recycled during the jump brings no money, and its package stays hidden.
    if (!item) return;
    // Price and position are read before DoRecycle below, after which the item may belong to
    // another life.
    const int price = item->itemPrice();
    if (Treasury* t = treasury.get()) t->Sell(price, Treasury::SaleCoins::Shown);
    const eng::Vector3 at = item->transform()->position();
    if (TruckPackageItem* package = packageRef.get()) {
        package->gameObject()->SetActive(true);
        eng::Transform* p = package->transform();
        // The package takes over where the item landed. Rotation and scale are set outright, so
        // values from an earlier use don't carry over.
        p->set_position(at);
        p->set_localEulerAngles({0, 0, 0});
        p->set_localScale(eng::Vector3{1, 1, 1} * 1.4f);
    }
    item->DoRecycle();
    CarShakeAnima();
    if (EffectBase* effect = UnitCreator::Instance().CreateEffect(SaleEffect, nullptr)) effect->transform()->set_position(at);
    PlaySound(SaleSound);
}

// ---- the truck ----

void SettlementClerk::TruckMoveFull() {
    TruckLeaveSound();
    // Closes TriggerStay for the whole trip and keeps FillingItem from starting a second one.
    IsCarArrived = false;
    if (eng::Animator* a = truckAnimator.get()) a->CrossFadeInFixedTime("CarMove", 0.1f);
    TLog::truck_full();
    eng::Transform* truck = Truck.get();
    // With nothing to drive, the return runs at once and ends in TruckReset, so the counter opens
    // again instead of staying shut.
    if (!truck) {
        GameLog(TAG).Error("no truck to drive off");
        DriveBack();
        return;
    }
    SpawnRef<SettlementClerk> self(this);
    const eng::Vector3 end = TruckPoint(2);
    // The completion looks up counter and truck again, because either may have gone during the
    // drive.
    tween::Move(truck, end, LeaveSeconds).SetEase(tween::Ease::InCubic).SetTarget(truck).OnComplete([self, end] {
        SettlementClerk* counter = self.get();
        eng::Transform* t = counter ? counter->Truck.get() : nullptr;
        if (!t) return;
        // Sinks the truck 99 units below the exit, from y 0 to -99 for instance, so it is out of
        // the way before DriveBack moves it to the entry point.
        tween::Move(t, end - eng::Vector3{0, 99, 0}, DropSeconds).SetTarget(t).OnComplete([self] {
            if (SettlementClerk* c = self.get()) c->DriveBack();
        });
    });
}

void SettlementClerk::DriveBack() {
    TruckComeSound();
    // The load is removed while the truck is away. This has to happen before TruckReset, which
    // clears the list without recycling what is in it.
    RecyclePackages();
    eng::Transform* truck = Truck.get();
    if (!truck) {
        TruckReset();
        return;
    }
    // The truck jumps to point 0 and drives to point 1, the loading place; point 2 is its exit.
    truck->set_position(TruckPoint(0));
    SpawnRef<SettlementClerk> self(this);
    tween::Move(truck, TruckPoint(1), ReturnSeconds).SetEase(tween::Ease::OutCubic).SetTarget(truck).OnComplete([self] {
        if (SettlementClerk* c = self.get()) c->TruckReset();
    });
}

void SettlementClerk::RecyclePackages() {
    // A slot whose package was never made, or has already gone, gives null here and is passed
    // over.
    for (auto& ref : FilledItems)
        if (TruckPackageItem* package = ref.get()) package->DoRecycle();
    FilledItems.clear();
}

void SettlementClerk::TruckReset() {
    if (eng::Animator* a = truckAnimator.get()) a->CrossFadeInFixedTime("CarWait", 0.1f);
    IsCarArrived = true;
    // Brings the next load back to slot 0.
    FilledItems.clear();
    // The bubble shows at level 1 only, each time the truck is ready; the first item loaded hides
    // it again.
    SetDuckBubbleActive(PlayerLevel() == 1);
}

void SettlementClerk::TruckLeaveSound() { PlaySound(SoundId::TruckLeave); }
void SettlementClerk::TruckComeSound() { PlaySound(SoundId::TruckCome); }

void SettlementClerk::PlayGuideAnim() {
    eng::Transform* truck = Truck.get();
    if (!truck) return;
    // A drive still under way has to end first, or it would go on moving the truck while it is
    // hidden.
    tween::KillAll(truck);
    truck->gameObject()->SetActive(false);
    // No goods are taken until the return drive ends in TruckReset.
    IsCarArrived = false;
    SpawnRef<SettlementClerk> self(this);
    Later(0.5f, [self] {
        SettlementClerk* counter = self.get();
        // Half a second has passed, so counter and truck are both checked again before the truck
        // is shown.
        if (!counter || !counter->Truck) return;
        counter->Truck->gameObject()->SetActive(true);
        counter->DriveBack();
    });
}

// ---- helpers ----

eng::Vector3 SettlementClerk::GetAIWorkerFindPoint(int i) const {
    // Spots are counted from 1: i = 1 reads entry 0. Zero, a number past the end or an empty entry
    // falls back to the money plate, then to the counter.
    if (i >= 1 && static_cast<size_t>(i) <= AiPorterFindPos.size())
        if (eng::Transform* spot = AiPorterFindPos[static_cast<size_t>(i - 1)].get()) return spot->position();
    return PieceMoneyTrasf ? PieceMoneyTrasf->position() : transform()->position();
}

void SettlementClerk::SetDuckBubbleActive(bool active) {
    if (eng::GameObject* bubble = DuckBubbleObj.get()) bubble->SetActive(active);
}

void SettlementClerk::PlayClerkAnima() {
    if (eng::Animator* a = clerkAnimator.get()) a->CrossFadeInFixedTime("Settlement", 0.1f);
}

void SettlementClerk::CarShakeAnima() {
    if (eng::Animator* a = shakeAnimator.get()) a->SetBool("Collected", true);
}

// ---- the money plate ----

void SettlementClerk::TriggerEnter(eng::Collider& other) {
    Building::TriggerEnter(other);
    // The parents are searched because the collider may sit on a child of the boss; other visitors
    // change neither plate nor ad.
    if (!other.GetComponentInParent<Boss>()) return;
    // The scale is set, not multiplied, so repeated visits don't make the plate grow.
    if (eng::Transform* plate = PieceMoneyTrasf.get()) plate->set_localScale(eng::Vector3{1, 1, 1} * 1.1f);
    // A countdown already running is stopped first; its handle would otherwise be overwritten and
    // TriggerExit could no longer stop it.
    StopDelayedAd();
    delayedAd = StartCoroutine(DelayShowInterstitial());
    gf::SettingComponent* setting = GameEntry::Setting();
    // A missing setting reads as true, so the first visit is logged once and the stored false
    // skips later ones.
    if (setting && setting->GetBool(FirstPlaceGoods, true)) {
        TLog::novice_level_1(5);
        setting->SetBool(FirstPlaceGoods, false);
    }
}

void SettlementClerk::TriggerExit(eng::Collider& other) {
    Building::TriggerExit(other);
    if (!other.GetComponentInParent<Boss>()) return;
    if (eng::Transform* plate = PieceMoneyTrasf.get()) plate->set_localScale(eng::Vector3{1, 1, 1} * 0.9f);
    // Empty once the ad routine has passed its wait, so leaving after that stops nothing and logs
    // no warning.
    if (delayedAd) {
        StopDelayedAd();
        GameLog().Warning("DravoTuCache {0} player exit,so stop ad play coroutine", TAG);
    }
}

void SettlementClerk::StopDelayedAd() {
    if (delayedAd) StopCoroutine(delayedAd);
    // The handle is cleared along with the stop, which makes repeated calls harmless.
    delayedAd = {};
}

eng::Routine SettlementClerk::DelayShowInterstitial() {
    GameLog().Info("DravoTuCache {0} begin delay show interstitial ad", TAG);
    co_await eng::WaitSeconds(InterstitialDelay);
    GameLog().Info("DravoTuCache {0} do show interstitial ad", TAG);
    // Cleared before the ad is asked for, so a later exit or despawn doesn't try to stop a routine
    // that is about to finish.
    delayedAd = {};
    if (ZNAdManager* ads = ZNAdManager::Instance()) ads->showInterstitialAD(InterstitialPlacement, nullptr);
}

// ---- the ship ----

void ShipSettlementClerk::Reflect(eng::Reflector<ShipSettlementClerk>& r) { r.Field("shipEffect", &ShipSettlementClerk::shipEffect); }

void ShipSettlementClerk::TruckMoveFull() {
    SettlementClerk::TruckMoveFull();
    // Shown for the time the ship is away; TruckReset hides it when the ship is back.
    if (eng::GameObject* effect = shipEffect.get()) effect->SetActive(true);
}

void ShipSettlementClerk::TruckReset() {
    SettlementClerk::TruckReset();
    if (eng::GameObject* effect = shipEffect.get()) effect->SetActive(false);
}

// The trip in the base class calls these as virtuals, so the ship changes its sounds without
// repeating the sequence.
void ShipSettlementClerk::TruckLeaveSound() { PlaySound(SoundId::ShipLeave); }
void ShipSettlementClerk::TruckComeSound() { PlaySound(SoundId::ShipCome); }

// ---- the fence ----

void SettlementFence::Awake() {
    if (auto* renderer = GetComponent<eng::Renderer>()) {
        const auto& materials = renderer->materials();
        // Kept from Awake so that OnEnable needs no lookup; it stays empty when there is no
        // renderer or material.
        if (!materials.empty()) mat1 = materials[0];
    }
}

void SettlementFence::OnEnable() {
    // Runs at each enabling, so a fence that is switched on again takes the colour valid at that
    // moment.
    if (mat1) mat1->set_color(LevelColorMgr::Instance().GetColor(LevelColorType::SettlementFench));
}

}  // namespace RKGame
