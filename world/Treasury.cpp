/*
 * Turns sales into a stored amount and a pile of coins, and hands both to the boss when he steps
 * in. While he is away, a sale goes through Sell and AddCoin, which book it in the building record
 * and raise coins for show. When he enters, the amount moves to the inventory and the pile flies
 * to him; until he leaves, sales are credited directly and their coins fly past the pile. The
 * record holds the money, while the coin list only decides slots, the display cap and the bubble's
 * height. Init must run first, because it binds the record and slot. The trigger class passes
 * contacts on to a gear part.
 */
#include "world/Treasury.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "world/actors/Boss.h"
#include "world/actors/Porter.h"
#include "ads/ZNAdManager.h"
#include "data/DRItem.h"
#include "data/MathTool.h"
#include "data/SoundExtension.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/PrefabPool.h"
#include "shell/PrefabPoolManager.h"
#include "tween/Tween.h"
#include "world/CameraSetting.h"
#include "world/GearSettlementPart.h"
#include "world/MoneyPickups.h"
#include "world/NewUserGuideManager.h"
#include "world/PlayerBuffHelper.h"
#include "world/RewardedPropsManager.h"
#include "world/UnitCreator.h"

namespace RKGame {

namespace {

// Null when the tables, the item table or the row is missing. Both callers then log it and show no
// coins, while the money is still booked.
const DRItem* CoinRow() {
    auto* tables = GameEntry::DataTable();
    auto* items = tables ? tables->GetDataTable<DRItem>() : nullptr;
    return items ? items->GetDataRow(Treasury::coinAssetId) : nullptr;
}

bool DoubleRevenue() { return RewardedPropsManager::IsActive(RewardedPropsEventType::DoubleRevenue); }

}  // namespace

void Treasury::Reflect(eng::Reflector<Treasury>& r) {
    r.Field("storagePoint", &Treasury::storagePoint)
        .Field("clerkPoint", &Treasury::clerkPoint)
        .Field("bubbleImage", &Treasury::bubbleImage)
        .Field("cashText", &Treasury::cashText)
        .Field("lookAtCamera", &Treasury::lookAtCamera)
        .Field("MaxShownCashes", &Treasury::MaxShownCashes)
        .Field("restoreArea", &Treasury::restoreArea);
}

// Zero stands for a missing record or slot as well as for an empty one. A negative stored value
// passes through unchanged, so callers that care test for it themselves.
int Treasury::SavedAmount() const {
    if (!buildingData || index < 0 || static_cast<size_t>(index) >= buildingData->resourceCount().size()) return 0;
    return buildingData->resourceCount()[static_cast<size_t>(index)];
}

// Slots fill along a row, then row by row, then layer by layer. With an area of 3 by 5, a layer
// holds 15 coins, so coin 17 has layer 1, row 0, column 2 and lies at (1.7, 0.33, 0). The max
// calls keep a zero or negative area from causing a division by zero.
eng::Vector3 Treasury::GetCoinPosition(int i) const {
    const int columns = std::max(1, static_cast<int>(restoreArea.x));
    const int perLayer = columns * std::max(1, static_cast<int>(restoreArea.y));
    const int layer = i / perLayer;
    const int r = i - perLayer * layer;
    const int row = r / columns;
    const int column = r - columns * row;
    return {static_cast<float>(column) * 0.85f, static_cast<float>(layer) * 0.33f, static_cast<float>(row) * 0.55f};
}

// Index of the topmost group of 15 coins, with a full group still counting as its own: 15 gives 0,
// 16 gives 1, 30 gives 1. No coins give -1.
int Treasury::HeightIndex(int n) {
    if (n <= 0) return -1;
    return n % 15 != 0 ? n / 15 : n / 15 - 1;
}

// The bubble rises 0.3 for each further group: 15 coins give 3.0 and 16 give 3.3. From 211 coins
// on the upper limit of 7 holds, and the lower limit lifts an empty pile's 2.7 to 3.
float Treasury::BubbleHeight(int n) { return std::clamp(3.0f + 0.3f * static_cast<float>(HeightIndex(n)), 3.0f, 7.0f); }

void Treasury::Init(std::shared_ptr<BuildingData> data, int at) {
    // Coins of an earlier life that still lie here go back with it.
    for (auto& ref : coins)
        if (ReceiveItem* coin = ref.get(); coin && !coin->IsFlying()) coin->DoRecycle();
    coins.clear();
    buildingData = std::move(data);
    index = std::max(0, at);
    isBossInsideTreasury = false;
    if (!buildingData) {
        GameLog(TAG).Error("no building record");
        floatCoin = 0;
        SetCashText();
        return;
    }
    BuildingProxy* floor = ProxyManager::BuildingProxy();
    // The slot has to exist before SavedAmount reads it, since a slot out of range reads as 0 and
    // could not be told from an empty one.
    if (floor) floor->ReserveSlots(*buildingData, static_cast<size_t>(index) + 1, coinAssetId);
    int saved = SavedAmount();
    if (saved < 0) {
        GameLog(TAG).Error("negative saved amount {0}, reset to 0", saved);
        saved = 0;
        if (floor) floor->SetResourceCount(*buildingData, static_cast<size_t>(index), 0);
    }
    floatCoin = saved;
    const DRItem* row = CoinRow();
    if (!row) {
        GameLog(TAG).Error("no \"Item\" row 1 for the coins");
    } else {
        eng::Transform* pile = storagePoint ? storagePoint.get() : transform();
        if (auto* pools = PrefabPoolManager::Instance())
            pools->Reserve(row->ItemAssetId(), std::min(saved, MaxShownCashes));
        // Only the picture is capped: a saved amount above MaxShownCashes stays whole in floatCoin
        // and in the record.
        for (int i = 0; i < saved && i < MaxShownCashes; ++i) {
            TUnit* unit = UnitCreator::Instance().CreateUnit(row->ItemAssetId(), pile, GetCoinPosition(i), {0, 0, 0},
                                                             {1, 1, 1}, true, false);
            auto* coin = dynamic_cast<ReceiveItem*>(unit);
            if (!coin) {
                if (unit) {
                    GameLog(TAG).Error("coin asset is not a money pickup");
                    unit->DoRecycle();
                }
                // The next coin would come from the same asset, so one failure ends the filling.
                // The treasury goes on with the coins it has.
                break;
            }
            coin->Init(*row);
            tween::KillAll(coin->transform());
            coins.emplace_back(coin);
        }
    }
    PlaceBubble(true);
    SetCashText();
    if (LookAtCamera* look = lookAtCamera.get()) look->Refresh();
}

void Treasury::PlaceBubble(bool local) {
    eng::Transform* bubble = bubbleImage.get();
    if (!bubble) return;
    const eng::Vector3 up{0, BubbleHeight(static_cast<int>(coins.size())), 0};
    // Both forms shift by 2.5 towards world back. The local one first turns that direction into
    // this node's axes, so the building's rotation does not swing the bubble to another side.
    if (local)
        bubble->set_localPosition(transform()->InverseTransformDirection(eng::Vector3::back()) * 2.5f + up);
    else
        bubble->set_position(transform()->position() + eng::Vector3::back() * 2.5f + up);
}

// Reads the saved amount, not the running one, so call it after the amount is stored. It shows 0
// as long as the boss is inside.
void Treasury::SetCashText() {
    eng::TextLabel3D* label = cashText.get();
    if (!label) return;
    label->text = isBossInsideTreasury ? std::string("0") : MathTool::TranslateNum(SavedAmount());
}

void Treasury::StoreAmount() {
    if (!buildingData || SavedAmount() < 0) return;
    // The saved form is an int32: a running amount beyond its range stays at the top.
    constexpr double top = static_cast<double>(std::numeric_limits<int>::max());
    // The limits are applied before the cast in the last line, because converting a floating value
    // outside the int range is undefined in C++. A running amount of 3,000,000,000 becomes
    // 2,147,483,647, and NaN becomes 0.
    if (!std::isfinite(floatCoin) || floatCoin > top) floatCoin = std::isnan(floatCoin) ? 0.0 : top;
    if (floatCoin < 0) floatCoin = 0;
    SaveAmount(static_cast<int>(floatCoin));
}

void Treasury::SaveAmount(int amount) {
    BuildingProxy* floor = ProxyManager::BuildingProxy();
    if (floor && buildingData) floor->SetResourceCount(*buildingData, static_cast<size_t>(index), amount);
}

// With the boss inside, the price goes straight to the inventory and AddCoin is called only for
// the flying coins; SaleCoins::None skips that call. With the boss away, AddCoin always runs,
// since it is also what books the money.
void Treasury::Sell(int price, SaleCoins shown) {
    if (price < 0) {
        GameLog(TAG).Error("negative sale {0} ignored", price);
        return;
    }
    if (isBossInsideTreasury) {
        if (ItemProxy* items = ProxyManager::ItemProxy())
            items->AddItem(ItemProxy::kCoinId, price);
        else
            GameLog(TAG).Error("no inventory for the sale");
        if (shown == SaleCoins::None) return;
    }
    AddCoin(price);
}

void Treasury::AddCoin(int coin) {
    if (coin < 0) {
        GameLog(TAG).Error("negative sale {0} ignored", coin);
        return;
    }
    // A small sale makes one coin per unit of price at once. A larger one is spread over frames in
    // full batches: were CoinBatch 10, a price of 37 would start 3 batches. The coins are only a
    // picture, and the booking below uses the whole price.
    if (coin <= CoinBatch) {
        for (int i = 0; i < coin; ++i) CreateACoin();
    } else if (gameObject()->activeInHierarchy()) {
        StartCoroutine(CreateCoinsDelay(coin / CoinBatch));
    }
    // With the boss inside, Sell has already credited the price, so adding it here too would pay
    // twice; only the building data is saved. Otherwise doubling and the cash buff multiply: a
    // price of 10 with doubling and a buff value of 1.5 adds 30.
    if (!isBossInsideTreasury && buildingData) {
        const double value = DoubleRevenue() ? 2.0 * coin : static_cast<double>(coin);
        floatCoin += static_cast<double>(PlayerBuffHelper::GetBuffValueType(PlayerBuffType::Cash)) * value;
        StoreAmount();
    } else if (BuildingProxy* floor = ProxyManager::BuildingProxy()) {
        floor->SaveBuildingData();
    }
    PlaceBubble(false);
    SetCashText();
}

// The boss may come or go between two batches. CreateACoin checks his presence for each coin, so
// the later batches follow the new state.
eng::Routine Treasury::CreateCoinsDelay(int batches) {
    for (int b = 0; b < batches; ++b) {
        if (b > 0) co_await eng::WaitEndOfFrame();
        for (int i = 0; i < CoinBatch; ++i) CreateACoin();
    }
}

void Treasury::CreateACoin() {
    // Coins already returned to their pool must leave the list first: its size is both the count
    // checked against the cap and the slot number of the next coin.
    std::erase_if(coins, [](const SpawnRef<ReceiveItem>& c) { return !c; });
    if (static_cast<int>(coins.size()) >= MaxShownCashes) return;
    const DRItem* row = CoinRow();
    if (!row) {
        GameLog(TAG).Error("no \"Item\" row 1 for the coins");
        return;
    }
    eng::Transform* pile = storagePoint ? storagePoint.get() : transform();
    const eng::Vector3 from = clerkPoint ? clerkPoint->position() : pile->position();
    const int asset = DoubleRevenue() ? DoubleCoinAsset : row->ItemAssetId();
    // A pile grows coin by coin to hundreds: its pool grows a batch at a time.
    if (auto* pools = PrefabPoolManager::Instance())
        if (const PrefabPool* pool = pools->GetPool(asset); pool && pool->FreeCount() == 0)
            pools->Reserve(asset, CoinBatch);
    TUnit* unit = UnitCreator::Instance().CreateUnit(asset, pile, from, {0, 0, 0}, {1, 1, 1}, false, false);
    auto* coin = dynamic_cast<ReceiveItem*>(unit);
    if (!coin) {
        if (unit) {
            GameLog(TAG).Error("coin asset {0} is not a money pickup", asset);
            unit->DoRecycle();
        }
        return;
    }
    eng::Transform* t = coin->transform();
    // A pooled coin can carry rotation and running tweens from its last use; both are cleared
    // before the new motion starts.
    t->set_localEulerAngles({0, 0, 0});
    coin->Init(*row);
    tween::KillAll(t);
    // This coin is not added to the pile list, so it takes no slot and does not raise the bubble.
    // The callback holds a Ref because the treasury may be gone when the coin lands.
    if (isBossInsideTreasury) {
        eng::Ref<Treasury> self(this);
        coin->FlyToPlayer([self] {
            if (Treasury* treasury = self.get()) treasury->OnCoinArrived();
        });
        return;
    }
    t->set_localScale({0, 0, 0});
    // The coin jumps and grows for 0.3 seconds, then is squashed to 0.7 of its height and
    // released, 0.05 seconds each. The slot is the list size before this coin is added, so the
    // first one lands in slot 0.
    tween::NewSequence()
        .Append(tween::LocalJump(t, GetCoinPosition(static_cast<int>(coins.size())), 2.0f, 1, 0.3f))
        .Join(tween::Scale(t, 1.0f, 0.3f).SetEase(tween::Ease::OutBack))
        .Append(tween::Scale(t, eng::Vector3{1, 0.7f, 1}, 0.05f).SetEase(tween::Ease::Linear))
        .Append(tween::Scale(t, 1.0f, 0.05f).SetEase(tween::Ease::Linear))
        .SetTarget(t);
    coins.emplace_back(coin);
}

void Treasury::OnCoinArrived() { PlayCollectEffect(startTimeStamp, CDms); }

// The order matters: the pile is copied into the routine before the list is cleared, and the
// amount is read and credited before it is set to zero. Presence is set last, and from then on
// sales take the direct path.
void Treasury::BossEnter() {
    std::erase_if(coins, [](const SpawnRef<ReceiveItem>& c) { return !c; });
    // An amount whose coins could not be shown is still collected.
    if (coins.empty() && SavedAmount() <= 0) return;
    if (gf::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlaySound(*sound, EnterSound);
    StopDelayedAd();
    delayedAd = StartCoroutine(DelayShowInterstitial());
    StartCoroutine(CollectCoins(coins));
    coins.clear();
    const int amount = SavedAmount();
    if (amount > 0) {
        if (ItemProxy* items = ProxyManager::ItemProxy())
            items->AddItem(1, amount);
        else
            GameLog(TAG).Error("no inventory; the amount is kept");
    }
    // The amount is cleared only when an inventory was there to receive it. The running amount
    // goes to zero with the saved one, or the next sale would store the collected money again.
    if (ProxyManager::ItemProxy() && buildingData) {
        floatCoin = 0;
        SaveAmount(0);
    }
    isBossInsideTreasury = true;
    SetCashText();
}

// Takes the pile by value, because the routine outlives the call and BossEnter clears the list
// right after starting it. The bubble is placed again only once the flight routine ends, from
// whatever coins the list holds by then.
eng::Routine Treasury::CollectCoins(std::vector<SpawnRef<ReceiveItem>> pile) {
    eng::Ref<Treasury> self(this);
    co_await eng::WaitRoutine(StartCoroutine(FlyPileToBoss(std::move(pile), [self] {
        if (Treasury* treasury = self.get()) treasury->OnCoinArrived();
    })));
    PlaceBubble(false);
    SetCashText();
}

void Treasury::BossExit() {
    isBossInsideTreasury = false;
    SetCashText();
    // A set handle means the delay is still running, so a boss who leaves before InterstitialDelay
    // has passed gets no ad.
    if (delayedAd) {
        StopDelayedAd();
        GameLog().Warning("DravoTuCache {0} player exit,so stop ad play coroutine", TAG);
    }
}

eng::Routine Treasury::DelayShowInterstitial() {
    GameLog().Info("DravoTuCache {0} begin delay show interstitial ad", TAG);
    co_await eng::WaitSeconds(InterstitialDelay);
    GameLog().Info("DravoTuCache {0} do show interstitial ad", TAG);
    // Dropped before the ad is requested, so that a later exit or entry does not try to stop a
    // routine that has finished waiting.
    delayedAd = {};
    if (ZNAdManager* ads = ZNAdManager::Instance()) ads->showInterstitialAD(InterstitialPlacement, nullptr);
}

void Treasury::StopDelayedAd() {
    if (delayedAd) StopCoroutine(delayedAd);
    delayedAd = {};
}

// The search goes up through the parents, so a collider on a child node of the boss counts as the
// boss.
void Treasury::OnTriggerEnter(eng::Collider& other) {
    if (other.GetComponentInParent<Boss>()) BossEnter();
}

void Treasury::OnTriggerExit(eng::Collider& other) {
    if (other.GetComponentInParent<Boss>()) BossExit();
}

void Treasury::OnDisable() {
    // The routines end with the object; the handle and the boss's presence must not outlive it.
    delayedAd = {};
    isBossInsideTreasury = false;
}

void Treasury::OnDestroy() { StopDelayedAd(); }

// ---- TreasuryTrigger ----

void TreasuryTrigger::Reflect(eng::Reflector<TreasuryTrigger>& r) {
    r.Field("treasury", &TreasuryTrigger::treasury)
        .Field("gearSettlementPart", &TreasuryTrigger::gearSettlementPart)
        .Field("PieceMoneyTrasf", &TreasuryTrigger::PieceMoneyTrasf);
}

// Only the boss counts here, and he is passed to the part's PorterEnter along with this trigger.
// Porters are handled in OnTriggerStay instead, for as long as they touch it.
void TreasuryTrigger::OnTriggerEnter(eng::Collider& other) {
    Boss* boss = other.GetComponentInParent<Boss>();
    if (!boss) return;
    if (eng::Transform* plate = PieceMoneyTrasf.get()) plate->set_localScale(eng::Vector3{1, 1, 1} * 1.1f);
    NewUserGuideManager::Instance()->NextGuide(11);
    if (GearSettlementPart* part = gearSettlementPart.get()) part->PorterEnter(*boss, *this);
}

void TreasuryTrigger::OnTriggerStay(eng::Collider& other) {
    Porter* porter = other.GetComponentInParent<Porter>();
    if (!porter) return;
    if (GearSettlementPart* part = gearSettlementPart.get()) part->PorterStay(*porter);
}

// Both plate scales are absolute, 1.1 on entry and 0.9 on exit, so repeated contacts do not add
// up.
void TreasuryTrigger::OnTriggerExit(eng::Collider& other) {
    if (!other.GetComponentInParent<Boss>()) return;
    if (eng::Transform* plate = PieceMoneyTrasf.get()) plate->set_localScale(eng::Vector3{1, 1, 1} * 0.9f);
}

}  // namespace RKGame
