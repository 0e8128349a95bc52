/*
 * Stores the goods a line delivers and passes them to carriers standing in its trigger zone. Items
 * entering the zone go through ReceiveItem, which tries the carriers inside before storing; stored
 * items leave through TriggerStay. portersInside is the shared record of who may receive, kept
 * current by TriggerEnter, TriggerExit, the recycle callback and OnDeSpawn. CheckFull carries the
 * fill state over to the belts and the full icon. The player's visits also drive a delayed ad and
 * an offer of unlimited stacking.
 */
#include <algorithm>

#include "data/records/BuildingProxy.h"
#include "data/records/FactoryImprovementProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "tween/Tween.h"
#include "world/ConveyorBelt.h"
#include "world/GoodsStorage.h"
#include "world/ItemConverter.h"
#include "world/ResourceItem.h"
#include "world/UnitCreator.h"
#include "world/actors/Porter.h"
#include "ads/ZNAdManager.h"
#include "services/TLog.h"
#include "world/GameManager.h"
#include "world/RewardedPropsManager.h"

namespace RKGame {

namespace {
void ShowInterstitial(const std::string& placement) {
    if (auto* ads = ZNAdManager::Instance()) ads->showInterstitialAD(placement, nullptr);
}
}  // namespace

// Each storage level adds five places: a base of 10 at level 3 gives 10 + 5 * 3 = 25. Without the
// proxies the base alone applies.
int GoodsStorage::capacity() const {
    auto* factory = ProxyManager::FactoryImprovementProxy();
    auto* user = ProxyManager::UserProxy();
    if (!factory || !user) return baseCapacity;
    return baseCapacity + 5 * factory->GetFlowLineLevelData(user->Level()).LevelGoodsStorage;
}

// Passes the state to the belts on each call, so the same line pauses and resumes them. The loop
// uses a copy, so a change to conveyorBelts during PauseWorking cannot invalidate it.
bool GoodsStorage::CheckFull() {
    const bool full = Producer::CheckFull();
    const auto belts = conveyorBelts;
    for (const auto& b : belts)
        if (ConveyorBelt* belt = b.get()) belt->PauseWorking(full);
    auto* pools = PrefabPoolManager::Instance();
    // The fullIcon test keeps repeated calls from spawning a second icon while the storage stays
    // full.
    if (full && !fullIcon && pools) {
        if (auto* icon = dynamic_cast<TUnit*>(pools->Spawn(ProducerFullIcon::AssetId))) {
            eng::Transform* t = icon->transform();
            t->SetParent(transform(), false);
            // World "back" is turned into local space, so the icon sits 2.5 units to the same
            // world side however the building is rotated, and 3 units up.
            t->set_localPosition(transform()->InverseTransformDirection(eng::Vector3::back()) * 2.5f +
                                 eng::Vector3{0, 3, 0});
            fullIcon = icon;
        }
    } else if (!full) {
        HideFullIcon();
    }
    return full;
}

void GoodsStorage::OnRelativeBuildingAdd(Building& building) {
    Producer::OnRelativeBuildingAdd(building);
    if (auto* belt = dynamic_cast<ConveyorBelt*>(&building)) conveyorBelts.emplace_back(belt);
    // A belt joining a storage that is already full is paused at once.
    CheckFull();
}

void GoodsStorage::HideFullIcon() {
    if (TUnit* icon = fullIcon.get())
        if (auto* pools = PrefabPoolManager::Instance()) pools->Despawn(icon);
    fullIcon.reset();
}

void GoodsStorage::OnSpawn(PrefabPoolManager& ppm) {
    Producer::OnSpawn(ppm);
    // Storages are pooled, so a lock from the previous life must not carry over.
    isAiPorterLocked = false;
}

void GoodsStorage::OnDeSpawn(PrefabPoolManager& ppm) {
    HideFullIcon();
    StopDelayedAd();
    Producer::OnDeSpawn(ppm);
    // The carriers may live on after the storage, so their callbacks into it are removed before
    // the list is cleared.
    for (const auto& ref : portersInside)
        if (Porter* porter = ref.get()) porter->OnRecycleAction = nullptr;
    portersInside.clear();
    conveyorBelts.clear();
}

void GoodsStorage::OnDestroy() {
    StopDelayedAd();
    Producer::OnDestroy();
}

// The tag is read from the collider itself, while the Porter may sit on a parent object.
Porter* GoodsStorage::DealingPorter(eng::Collider& other) {
    if (!other.CompareTag("Player") && !other.CompareTag("AIPorter")) return nullptr;
    return other.GetComponentInParent<Porter>();
}

bool GoodsStorage::HasPorterInside(const Porter& porter) const {
    return std::any_of(portersInside.begin(), portersInside.end(),
                       [&](const SpawnRef<Porter>& r) { return r.get() == &porter; });
}

void GoodsStorage::TriggerEnter(eng::Collider& other) {
    Producer::TriggerEnter(other);
    if (auto* item = other.GetComponent<ResourceItem>()) {
        // Money lying or flying nearby is not the storage's to keep.
        if (!item->IsInsideProducer() && item->itemCollectType() != ItemCollectType::Receive) ReceiveItem(*item);
        return;
    }
    Porter* porter = DealingPorter(other);
    if (!porter) return;
    // Expired entries go first, then the carrier is added only if absent, so entering with a
    // second collider does not list it twice.
    std::erase_if(portersInside, [](const SpawnRef<Porter>& r) { return !r; });
    if (!HasPorterInside(*porter)) portersInside.emplace_back(porter);
    porter->OnRecycleAction = [self = SpawnRef<GoodsStorage>(this)](Porter& p) {
        if (GoodsStorage* s = self.get()) s->OnPorterRecycle(p);
    };
    // The ad timer starts only for the player and only when there is something to pick up;
    // entering again restarts it.
    if (other.CompareTag("Player") && ItemCount() > 0) {
        StopDelayedAd();
        delayedAd = StartCoroutine(DelayShowInterstitial());
    }
}

// Hands over the item at the back of the list, so the last one stored leaves first. A refusal by
// the player's stack leads to the offer; an AI porter's refusal has no effect.
void GoodsStorage::TriggerStay(eng::Collider& other) {
    Producer::TriggerStay(other);
    if (ItemCount() == 0) return;
    Porter* porter = DealingPorter(other);
    if (!porter) return;
    ResourceItem* top = resourceItems.back().get();
    if (!top) return;
    if (porter->AddItem(*top)) {
        top->LeaveConveyorBelt();
        top->OnCollected();
        return;
    }
    if (other.CompareTag("Player")) OfferInfiniteStack();
}

// TriggerStay can call this each physics step, so the two active events act as the brake: one
// while the prop is shown, the other during the pause after it. Below user level 2 nothing is
// offered.
void GoodsStorage::OfferInfiniteStack() {
    auto* user = ProxyManager::UserProxy();
    if (!user || user->Level() < 2) return;
    if (RewardedPropsManager::IsActive(RewardedPropsEventType::InfiniteStackItemShow) ||
        RewardedPropsManager::IsActive(RewardedPropsEventType::InfiniteStackItemShowInterval))
        return;
    RewardedPropsManager* props = RewardedPropsManager::Instance();
    if (!props) return;
    TLog::unlimited_capacity_show();
    eng::Transform* root = nullptr;
    if (GameManager* gm = GameManager::Instance()) root = gm->buildingRoot.get();
    const eng::Vector3 at = transform()->position() + transform()->right() * 3.0f;
    SpawnRef<TUnit> prop =
        UnitCreator::Instance().CreateUnit(InfiniteStackPropAsset, root, at, {0, 0, 0}, {1, 1, 1}, false, true);
    // Recycles the prop if it still exists and then registers the interval event, which holds back
    // the next offer. The manager is fetched again because it may be gone by the time this runs.
    props->RegistRewardedPropsEvent(RewardedPropsEventType::InfiniteStackItemShow, nullptr, [prop] {
        if (TUnit* unit = prop.get()) unit->DoRecycle();
        if (RewardedPropsManager* later = RewardedPropsManager::Instance())
            later->RegistRewardedPropsEvent(RewardedPropsEventType::InfiniteStackItemShowInterval, nullptr, nullptr);
    });
}

void GoodsStorage::TriggerExit(eng::Collider& other) {
    Producer::TriggerExit(other);
    Porter* porter = DealingPorter(other);
    if (!porter || !HasPorterInside(*porter)) return;
    std::erase_if(portersInside, [porter](const SpawnRef<Porter>& r) { return !r || r.get() == porter; });
    porter->OnRecycleAction = nullptr;
    // A valid handle means the ad is still waiting, so leaving early cancels it.
    if (other.CompareTag("Player") && delayedAd) {
        StopDelayedAd();
        GameLog().Warning("DravoTuCache {0} player exit,so stop ad play coroutine", TAG);
    }
}

void GoodsStorage::OnPorterRecycle(Porter& porter) {
    std::erase_if(portersInside, [&porter](const SpawnRef<Porter>& r) { return !r || r.get() == &porter; });
    porter.OnRecycleAction = nullptr;
}

void GoodsStorage::StopDelayedAd() {
    if (delayedAd) StopCoroutine(delayedAd);
    delayedAd = {};
}

eng::Routine GoodsStorage::DelayShowInterstitial() {
    GameLog().Info("DravoTuCache {0} begin delay show interstitial ad", TAG);
    co_await eng::WaitSeconds(InterstitialDelay);
    GameLog().Info("DravoTuCache {0} do show interstitial ad", TAG);
    ShowInterstitial(InterstitialPlacement);
    // Clears the handle so that a later exit does not take the finished routine for a pending one.
    delayedAd = {};
}

// Carriers are tried in the order they entered, and the first whose AddItem succeeds gets the
// item; the storage takes it only if all refuse. The loop runs over a copy because handing over an
// item may change portersInside.
void GoodsStorage::ReceiveItem(ResourceItem& item) {
    if (item.IsInsideProducer()) return;
    std::erase_if(portersInside, [](const SpawnRef<Porter>& r) { return !r; });
    for (const auto& ref : std::vector<SpawnRef<Porter>>(portersInside)) {
        Porter* porter = ref.get();
        if (!porter || !porter->AddItem(item)) continue;
        item.OnCollected();
        item.LeaveConveyorBelt();
        return;
    }
    item.LeaveConveyorBelt();
    AddItem(item);
}

// Adds up the saved counts, so {3, 0, 4} gives 7; without building data the result is 0.
int GoodsStorage::GetResourceItemsCount() const {
    int sum = 0;
    if (buildingData)
        for (int c : buildingData->resourceCount()) sum += c;
    return sum;
}

}  // namespace RKGame
