/*
 * Turns the boss's standing on a pad into payment, and full payment into a building. On a coin
 * pad, entry grows the label and then starts a routine that moves coins into `paid`, saves and
 * calls the virtual CheckEnough; layout pads answer a full payment by recycling themselves and
 * starting the unlock timer. canPlaceItem joins triggers and routine: stepping on or off switches
 * it, and the routine loops while it holds. The ad pad takes no coins and reaches the same unlock
 * step from its reward callback. Pads are pooled, so Init resets the payment state.
 */
#include "world/PriceFloor.h"

#include <algorithm>
#include <cmath>

#include "world/actors/Boss.h"
#include "world/actors/Joystick.h"
#include "ads/ZNAdManager.h"
#include "data/MathTool.h"
#include "data/SoundExtension.h"
#include "data/SoundManager.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "world/EffectBase.h"
#include "world/FloorHud.h"
#include "world/GameManager.h"
#include "world/MoneyPickups.h"
#include "world/NewUserGuideManager.h"
#include "world/ResourceItem.h"
#include "world/RewardedPropsManager.h"
#include "world/UnitCreator.h"
#include "world/UnlockPreview.h"

namespace RKGame {
namespace {
constexpr int TutorialLevel = 1;
// Shared by the search for a free spot and the placing of the box; the two must agree, or the box
// would stand where nothing was tested.
constexpr float BoxOfCashSpotDistance = 3.0f;

// Without a user record the level is 0, which fails both the cash box's minimum of 2 and the
// tutorial's test for level 1.
int PlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->Level() : 0;
}

eng::Transform* BuildingRoot() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return nullptr;
    if (auto* root = gm->buildingRoot.get()) return root;
    return gm->transform();
}

}  // namespace

// ---- label

void ItemCountUI::Reflect(eng::Reflector<ItemCountUI>& r) {
    r.Field("text", &ItemCountUI::text).Field("animator", &ItemCountUI::animator);
}

void ItemCountUI::Set(int price, int paid, bool anim) {
    if (auto* label = text.get()) label->text = MathTool::TranslateNum(price - paid);
    if (anim)
        if (auto* a = animator.get(); a && a->HasParameter("Scale")) a->SetTrigger("Scale");
}

std::string ItemCountUI::shown() const {
    auto* label = text.get();
    return label ? label->text : std::string{};
}

// ---- free spots

eng::Vector3 VectorTool::GetEmptyPlaceNearBy(eng::Transform* node, float radius) {
    (void)radius;
    // Zero stands for a missing node as well as for no free side, so callers test for it before
    // using the direction.
    if (!node) return {0, 0, 0};
    eng::Transform* root = BuildingRoot();
    const eng::Quaternion turn = root ? root->rotation() : eng::Quaternion::identity();
    const int mask = 1 << Constant::Layer::BuildingLayerId();
    // The order is the preference: with the left blocked and the right free, the result is
    // {1,0,0}. Each probe covers 2 to 4 units from the node, on the building layer alone. The
    // direction comes back unturned and of length 1, so the caller must apply the root's rotation
    // and the distance again.
    for (eng::Vector3 dir :
         {eng::Vector3{-1, 0, 0}, eng::Vector3{1, 0, 0}, eng::Vector3{0, 0, 1}, eng::Vector3{0, 0, -1}}) {
        const eng::Vector3 spot = node->position() + turn * (dir * BoxOfCashSpotDistance);
        if (eng::Physics::OverlapSphere(spot, 1.0f, mask).empty()) return dir;
    }
    return {0, 0, 0};
}

// With forward (0,0,1), target (1,0,0) and up (0,1,0) the cross product is (0,1,0), giving 1; a
// target straight ahead or behind gives 0.
float VectorTool::AngleDir(eng::Vector3 forward, eng::Vector3 target, eng::Vector3 up) {
    const float side = eng::Vector3::Dot(eng::Vector3::Cross(forward, target), up);
    return side > 0 ? 1.0f : side < 0 ? -1.0f : 0.0f;
}

// ---- coin pad

void UnlockItemObject::Reflect(eng::Reflector<UnlockItemObject>& r) {
    r.Field("countUI", &UnlockItemObject::countUI)
        .Field("placePoint", &UnlockItemObject::placePoint)
        .Field("showCash", &UnlockItemObject::showCash);
}

bool UnlockItemObject::IsBoss(const eng::Collider& other) {
    if (other.CompareTag("Player")) return true;
    GameManager* gm = GameManager::Instance();
    TUnit* boss = gm ? gm->bossUnit() : nullptr;
    return boss && other.transform()->IsChildOf(boss->transform());
}

eng::Transform* UnlockItemObject::Label() const {
    ItemCountUI* label = countUI.get();
    return label ? label->transform() : nullptr;
}

// isEnough starts false even when the saved amount covers the price; the CheckEnough at the end of
// StartPaying settles that once the boss steps on. The tween is killed before the scale is set,
// since a running one would overwrite it.
void UnlockItemObject::Init(int price_, int paid_) {
    price = price_;
    paid = paid_;
    isEnough = false;
    canPlaceItem = false;
    if (auto* label = countUI.get()) label->Set(price, paid, false);
    if (eng::Transform* label = Label()) {
        tweener.Kill();
        label->set_localScale(eng::Vector3::one() * LabelIdleScale);
    }
}

// While paying is on, a further collider of the boss changes nothing; while the label is still
// growing, it restarts the growth.
void UnlockItemObject::TriggerEnter(eng::Collider& other) {
    TUnit::TriggerEnter(other);
    if (canPlaceItem || !IsBoss(other)) return;
    StartPaying();
}

void UnlockItemObject::StartPaying() {
    if (isEnough) return;  // nothing left to pay
    tweener.Kill();
    eng::Ref<UnlockItemObject> self(this);
    // canPlaceItem must be true before Consume starts, because its loop tests the flag first.
    // CheckEnough comes last, as an override may recycle the pad and thereby end what was just
    // started.
    auto begin = [self] {
        UnlockItemObject* pad = self.get();
        if (!pad || pad->isEnough) return;
        GameManager* gm = GameManager::Instance();
        Boss* boss = gm ? gm->m_boss.get() : nullptr;
        if (boss) boss->SpendMoney(true);
        if (ZNAdManager* ads = ZNAdManager::Instance()) ads->showInterstitialAD(pad->GetAdPosition(), nullptr);
        pad->canPlaceItem = true;
        pad->ReduceResource(boss);
        pad->StopCoroutine(pad->consuming_);  // one paying routine at a time, however often the boss comes back
        pad->consuming_ = pad->StartCoroutine(pad->Consume());
        pad->CheckEnough();
    };
    // Stepping off within the half second of growth kills the tween, so nothing is paid by just
    // crossing the pad. A pad without a label has no such delay.
    if (eng::Transform* label = Label()) {
        tweener = tween::Scale(label, 1.0f, LabelGrowSeconds).SetTarget(this).OnComplete(begin);
    } else {
        begin();
    }
}

// Sends coins flying while paying is on. `paid` grows only in Consume, so how often this is called
// has no effect on the pace of payment.
void UnlockItemObject::TriggerStay(eng::Collider& other) {
    TUnit::TriggerStay(other);
    if (!canPlaceItem || !IsBoss(other)) return;
    GameManager* gm = GameManager::Instance();
    ReduceResource(gm ? gm->m_boss.get() : nullptr);
}

// StopPaying has to run before the shrinking tween is made, because it kills whatever `tweener`
// holds. `paid` is left alone, so a returning boss goes on from the same amount.
void UnlockItemObject::TriggerExit(eng::Collider& other) {
    TUnit::TriggerExit(other);
    if (!IsBoss(other)) return;
    StopPaying();
    if (eng::Transform* label = Label())
        tweener = tween::Scale(label, LabelIdleScale, LabelGrowSeconds).SetTarget(this);
    GameManager* gm = GameManager::Instance();
    if (Boss* boss = gm ? gm->m_boss.get() : nullptr) boss->SpendMoney(false);
}

void UnlockItemObject::StopPaying() {
    canPlaceItem = false;
    tweener.Kill();
    StopCoroutine(consuming_);
    consuming_ = {};
}

// The same object may serve as another pad after pooling, so the routine and the label tween must
// not outlive this life.
void UnlockItemObject::OnDeSpawn(PrefabPoolManager& ppm) {
    StopPaying();
    TUnit::OnDeSpawn(ppm);
}

// Every missing piece (boss, item table, coin row, item to give) just ends the call, since only
// the picture is lost and the payment goes on.
void UnlockItemObject::ReduceResource(Boss* boss) {
    if (!boss || paid >= price) return;
    ItemProxy* items = ProxyManager::ItemProxy();
    const DRItem* coin = items && items->ItemTables ? items->ItemTables->GetDataRow(CoinItemId) : nullptr;
    if (!coin) return;
    ResourceItem* given = boss->ReduceReceiveItem(*coin);
    if (!given) return;
    eng::Transform* target = placePoint ? placePoint.get() : transform();
    // The coin lands some time later, so the landing point is held by a reference that is tested
    // again before the effect is made.
    eng::Ref<eng::Transform> at(target);
    auto landed = [at] {
        eng::Transform* point = at.get();
        if (!point) return;
        if (EffectBase* effect = UnitCreator::Instance().CreateEffect(PayEffectId, nullptr))
            effect->transform()->set_position(point->position());
    };
    if (auto* pickup = dynamic_cast<ReceiveItem*>(given)) {
        pickup->FlyToPriceFloor(target, landed);
        return;
    }
    given->DoRecycle();  // not a money pickup: nothing to fly
    landed();
}

// The step is a fifteenth of the full price, not of the rest. At price 100 it is 6.67: the first
// step takes 6 and carries 0.67, the second reaches 1.33, takes 7 and keeps 0.33. A price below 15
// is paid one coin at a time.
eng::Routine UnlockItemObject::Consume() {
    float carry = 0;  // fractions of a step carried over, so a price is paid in 15 or 16 steps
    while (!isEnough && canPlaceItem) {
        co_await eng::WaitEndOfFrame();
        ItemProxy* items = ProxyManager::ItemProxy();
        const int coins = items ? items->ItemCount(CoinItemId) : 0;
        if (coins >= 1 && price > paid) {
            // Both terms are at least 1 here, so the clamp's bounds stay in order. As `most` is
            // whole, a step with a fraction lies below it, and the extra coin from `carry` still
            // fits.
            const int most = std::min(price - paid, coins);
            const float step = std::clamp(static_cast<float>(price) / StepsPerPrice, 1.0f, static_cast<float>(most));
            carry += step - std::trunc(step);
            int n = static_cast<int>(step);
            if (carry >= 1.0f) {
                ++n;
                carry -= 1.0f;
            }
            // The new amount is set before SaveData so that the save includes it, and the label is
            // updated before CheckEnough, which may send the pad back to its pool.
            paid += n;
            items->UseItem(CoinItemId, n);
            SaveData();
            if (auto* label = countUI.get()) label->Set(price, paid, true);
            CheckEnough();
            co_await eng::WaitSeconds(StepSeconds);
            SoundManager::Instance().PlaySoundFast(PaySoundId, PaySoundGap);
        } else {
            // Reached with no coins or with nothing left to pay; only the first case offers cash.
            // Coins earned meanwhile are noticed when the wait of 2 seconds ends.
            if (coins == 0) CreateABoxOfCash();
            co_await eng::WaitSeconds(NoCoinsWaitSeconds);
        }
    }
}

// Overrides call this first and then read isEnough. Clearing canPlaceItem ends both Consume's loop
// and the flying coins. A price of 0 counts as paid on the first check.
void UnlockItemObject::CheckEnough() {
    isEnough = paid >= price;
    if (!isEnough) return;
    canPlaceItem = false;
    GameManager* gm = GameManager::Instance();
    if (Boss* boss = gm ? gm->m_boss.get() : nullptr) boss->SpendMoney(false);
}

// Consume calls this again after each wait without coins; the two event tests keep a second box
// from appearing while one is out or the pause after it still runs.
void UnlockItemObject::CreateABoxOfCash() {
    if (PlayerLevel() < 2 || !showCash) return;
    RewardedPropsManager* props = RewardedPropsManager::Instance();
    if (!props || props->IsRewardedPropsEventActive(RewardedPropsEventType::BoxOfCashItemShow) ||
        props->IsRewardedPropsEventActive(RewardedPropsEventType::BoxOfCashItemShowInterval))
        return;
    const eng::Vector3 dir = VectorTool::GetEmptyPlaceNearBy(transform());
    if (dir == eng::Vector3{0, 0, 0}) return;
    TLog::coin_add_show();
    // On the spot that was found free, in the building root's space.
    eng::Transform* root = BuildingRoot();
    const eng::Vector3 spot = transform()->position() +
                              (root ? root->rotation() : eng::Quaternion::identity()) * (dir * BoxOfCashSpotDistance);
    TUnit* box = UnitCreator::Instance().CreateUnit(
        BoxOfCashAssetId, root, root ? root->InverseTransformPoint(spot) : spot, {0, 0, 0}, {1, 1, 1}, true, true);
    if (!box) return;
    SpawnRef<TUnit> life(box);
    // The box may be gone and its object reused before this callback runs; the per-life reference
    // is then empty, so no other unit is recycled. The pause event is registered in either case.
    props->RegistRewardedPropsEvent(RewardedPropsEventType::BoxOfCashItemShow, nullptr, [life] {
        if (TUnit* b = life.get()) b->DoRecycle();
        if (RewardedPropsManager* p = RewardedPropsManager::Instance())
            p->RegistRewardedPropsEvent(RewardedPropsEventType::BoxOfCashItemShowInterval, nullptr, nullptr);
    });
}

// ---- layout pad

void PriceFloor::Reflect(eng::Reflector<PriceFloor>&) {}

// The flag is cleared on spawning, not on recycling, so a late CheckEnough on a finished pad
// cannot schedule its building twice.
void PriceFloor::OnSpawn(PrefabPoolManager& ppm) {
    UnlockItemObject::OnSpawn(ppm);
    unlockScheduled_ = false;
}

// The record brings back earlier payment: price 300 with 120 paid shows 180. Without a record the
// id is the layout index and payment starts at 0. The label's angles are set in world space, so a
// turned pad does not turn the price.
void PriceFloor::Init(const PriceFloorPoolTransform& config, std::shared_ptr<UnlockBuildingData> data) {
    priceFloorPoolTransform = config;
    unlockBuildingData = std::move(data);
    unlockItemId = unlockBuildingData ? unlockBuildingData->id : config.Index;
    UnlockItemObject::Init(config.Price, unlockBuildingData ? unlockBuildingData->paid : 0);
    if (eng::Transform* label = Label()) label->set_eulerAngles(LabelEuler);
}

void PriceFloor::SaveData() {
    BuildingProxy* saved = ProxyManager::BuildingProxy();
    if (!saved) return;
    if (unlockBuildingData)
        saved->SetPaid(*unlockBuildingData, paid);
    else
        saved->SaveUnlockData();
}

void PriceFloor::CheckEnough() {
    UnlockItemObject::CheckEnough();
    CheckCanCreateBuilding();
}

// Saves on every call, paid or not. The scheduled flag goes up before DoRecycle, so anything that
// leads back here finds the unlock already taken.
void PriceFloor::CheckCanCreateBuilding() {
    if (BuildingProxy* saved = ProxyManager::BuildingProxy()) saved->SaveUnlockData();
    if (!isEnough || unlockScheduled_) return;
    unlockScheduled_ = true;
    HideUnlockBubble();
    DoRecycle();
    // The timer belongs to the pad object, not to this life of it: the pad is back in its pool by now.
    std::shared_ptr<UnlockBuildingData> record = unlockBuildingData;
    // The callback owns a share of the record, so a new Init on the reused pad cannot change which
    // building appears.
    eng::Timers::Once(this, UnlockDelay, [record] {
        if (GameManager* gm = GameManager::Instance()) gm->CreateUnlockBuilding(record);
    });
}

// ---- tutorial pads

void PriceFloorGuide::Reflect(eng::Reflector<PriceFloorGuide>& r) {
    r.Field("guideIndex", &PriceFloorGuide::guideIndex);
}

// The flag is read before the base call because that call raises it. On the paying call it goes
// from false to true and the tutorial timer starts; later calls see true and stop.
void PriceFloorGuide::CheckEnough() {
    const bool scheduledBefore = unlockScheduled_;
    PriceFloor::CheckEnough();
    if (!isEnough || scheduledBefore || PlayerLevel() != TutorialLevel) return;
    const int step = guideIndex;
    eng::Timers::Once(this, UnlockDelay, [step] {
        if (NewUserGuideManager* guide = NewUserGuideManager::Instance()) guide->NextGuide(step);
    });
}

void PriceFloorGuide2::Reflect(eng::Reflector<PriceFloorGuide2>& r) {
    r.Field("guideIndex", &PriceFloorGuide2::guideIndex);
}

void PriceFloorGuide2::ShowUnlockBubble() {
    PriceFloor::ShowUnlockBubble();
    if (NewUserGuideManager* guide = NewUserGuideManager::Instance()) guide->NextGuide(guideIndex);
}

// ---- ad pad

void AdPriceFloor::Reflect(eng::Reflector<AdPriceFloor>& r) {
    r.Field("ring", &AdPriceFloor::ring).Field("placement", &AdPriceFloor::placement);
}

void AdPriceFloor::OnInit(PrefabPoolManager& ppm) {
    PriceFloor::OnInit(ppm);
    // Kept so that SetAngle and the fill tween work on the same material object.
    if (auto* r = ring.get()) ringMaterial = r->material();
}

eng::Transform* AdPriceFloor::Ring() const {
    auto* r = ring.get();
    return r ? r->transform() : nullptr;
}

float AdPriceFloor::angle() const { return ringMaterial ? ringMaterial->GetFloat(AngleProperty) : 0.0f; }

void AdPriceFloor::SetAngle(float degrees) {
    if (ringMaterial) ringMaterial->SetFloat(AngleProperty, degrees);
}

// Does not go through PriceFloor::Init: the coin label stays untouched and `paid` is 0 whatever
// the record holds, because only a reward completes this pad.
void AdPriceFloor::Init(const PriceFloorPoolTransform& config, std::shared_ptr<UnlockBuildingData> data) {
    priceFloorPoolTransform = config;
    unlockBuildingData = std::move(data);
    unlockItemId = unlockBuildingData ? unlockBuildingData->id : config.Index;
    price = config.Price;
    paid = 0;
    isEnough = false;
    canPlaceItem = false;
    SetAngle(0);
    if (eng::Transform* r = Ring()) r->set_localScale(eng::Vector3::one() * LabelIdleScale);
}

void AdPriceFloor::SetAdProcessBarActive(bool active) {
    if (auto* r = ring.get()) r->gameObject()->SetActive(active);
    if (auto* own = GetComponent<eng::Collider>()) own->set_enabled(active);
}

// Calls TUnit's version directly, so the coin payment of UnlockItemObject never starts. With ring
// and material the ad is asked for after 0.5 + 1 = 1.5 seconds; each new entry starts again from
// an empty ring.
void AdPriceFloor::TriggerEnter(eng::Collider& other) {
    TUnit::TriggerEnter(other);
    if (!IsBoss(other) || isEnough) return;
    SetAngle(0);
    ringTween.Kill();
    auto s = tween::NewSequence();
    if (eng::Transform* r = Ring()) s.Append(tween::Scale(r, 1.0f, LabelGrowSeconds));
    if (ringMaterial)
        s.Append(tween::MaterialFloat(ringMaterial, 360.0f, FillSeconds, AngleProperty));
    else
        s.AppendInterval(FillSeconds);
    // An ad can end long after the pad was recycled; the per-life reference keeps its reward from
    // completing the object's next use.
    SpawnRef<AdPriceFloor> life(this);
    const std::string where = placement;
    s.AppendCallback([life, where] {
        if (!life) return;
        ZNAdManager* ads = ZNAdManager::Instance();
        if (!ads) return;
        ads->ShowRewardedAD(where, nullptr, nullptr, nullptr, [life](const std::string&, const std::string&) {
            if (AdPriceFloor* pad = life.get()) pad->OnRewarded();
        });
    });
    s.SetTarget(this);
    ringTween = s;
}

void AdPriceFloor::TriggerExit(eng::Collider& other) {
    TUnit::TriggerExit(other);
    if (!IsBoss(other)) return;
    // Killing the sequence before its last step means no ad is asked for. It must also precede the
    // reset of the angle, which a running fill would overwrite.
    ringTween.Kill();
    if (eng::Transform* r = Ring())
        ringTween = tween::NewSequence().Append(tween::Scale(r, LabelIdleScale, LabelGrowSeconds)).SetTarget(this);
    SetAngle(0);
}

// Sets isEnough itself and skips CheckEnough, which would compare `paid`, still 0, with the price
// and turn the flag off again.
void AdPriceFloor::OnRewarded() {
    if (isEnough) return;  // paid once
    isEnough = true;
    CheckCanCreateBuilding();
}

void AdPriceFloor::OnDeSpawn(PrefabPoolManager& ppm) {
    ringTween.Kill();
    PriceFloor::OnDeSpawn(ppm);
}

}  // namespace RKGame
