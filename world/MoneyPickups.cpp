/*
 * Moves money pickups to the boss or to a price pad, and runs the start pile that feeds them. Both
 * FlyTo methods fill a Flight and pass it to Start, which launches the Fly coroutine: outward
 * until the speed drops below zero, then homing until it lands and recycles. InitCoinPlace builds
 * its pile from the saved count, and on the boss's touch it books the whole sum at once while
 * FlyPileToBoss launches the coins over several frames. The flights are therefore only the picture
 * of money already counted.
 */
#include "world/MoneyPickups.h"

#include <algorithm>
#include <cmath>

#include "world/actors/Boss.h"
#include "data/DRItem.h"
#include "data/TimeUtil.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "data/SoundExtension.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "framework/DataTable.h"
#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "tween/Tween.h"
#include "world/EffectBase.h"
#include "world/GameManager.h"
#include "world/NewUserGuideManager.h"
#include "world/RewardedProps.h"
#include "world/UnitCreator.h"

namespace RKGame {

namespace {

Boss* CurrentBoss() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->m_boss.get() : nullptr;
}

eng::Transform* BossCollectPoint() {
    Boss* boss = CurrentBoss();
    if (!boss) return nullptr;
    return boss->collectPoint ? boss->collectPoint.get() : boss->transform();
}

/// A random unit vector.
eng::Vector3 RandomDirection() {
    eng::Vector3 v = eng::Random::onUnitSphere();
    // A vector this short has no usable direction to normalise, so straight up takes its place.
    if (v.magnitude() < 1e-4f) v = eng::Vector3::up();
    return v.normalized();
}

}  // namespace

// ---- ReceiveItem ----

void ReceiveItem::OnSpawn(PrefabPoolManager& ppm) {
    ResourceItem::OnSpawn(ppm);
    indexInProducer = -1;
    flying_ = false;
}

void ReceiveItem::OnDeSpawn(PrefabPoolManager& ppm) {
    // The routine ends with the object's deactivation; the flag must not outlive this life.
    flying_ = false;
    // The handle is dropped too, so the next life cannot stop a routine that belonged to this one.
    flight_ = {};
    ResourceItem::OnDeSpawn(ppm);
}

void ReceiveItem::FlyToPlayer(std::function<void()> onComplete) {
    OnCollected();
    Flight f;
    f.target = BossCollectPoint();
    f.direction = RandomDirection();
    // Mirrors downward directions upward, so the coin pops out of the pile instead of into the
    // ground.
    f.direction.y = std::abs(f.direction.y);
    f.speed = eng::Random::Range(8.0f, 10.0f);
    const float outward = eng::Random::Range(0.3f, 0.4f);
    // Change in speed per fixed step, chosen so that the speed reaches zero after the outward
    // time. With speed 9, 0.36 s and a step of 0.02 s that is 18 steps of -0.5.
    f.change = -f.speed / (outward / eng::Time::fixedDeltaTime());
    f.spin = RandomDirection() * 8.0f;
    f.toBoss = true;
    f.onComplete = std::move(onComplete);
    Start(std::move(f));
}

void ReceiveItem::FlyToPriceFloor(eng::Transform* destination, std::function<void()> onComplete) {
    Flight f;
    f.target = destination;
    eng::Vector3 towards =
        destination ? (destination->position() - transform()->position()).normalized() : eng::Vector3{};
    const float turn = eng::Random::Range(-45.0f, 45.0f);
    // The heading is turned up to 45 degrees either way so that coins fan out. The sum is not
    // normalised: towards a level target the rise of 3 against a sideways 1 makes a steep arc.
    f.direction = eng::Quaternion::AngleAxis(turn, eng::Vector3::up()) * towards + eng::Vector3{0, 3, 0};
    f.direction.y = std::abs(f.direction.y);
    f.speed = 8.0f;
    f.change = -8.0f / (0.3f / eng::Time::fixedDeltaTime());
    f.spin = RandomDirection() * 4.0f;
    f.toBoss = false;
    f.onComplete = std::move(onComplete);
    Start(std::move(f));
}

void ReceiveItem::Start(Flight flight) {
    // A refused flight is dropped together with its callback, which is then not called.
    if (!IsSpawned() || !gameObject()->activeInHierarchy()) {
        GameLog("ReceiveItem").Warning("a pickup that is not on the floor cannot fly");
        return;
    }
    // A new flight replaces the running one, whose callback is lost with it. Tweens on the
    // transform are stopped as well, because Fly sets position, rotation and scale itself.
    if (flying_) StopCoroutine(flight_);
    tween::KillAll(transform());
    // Raised before the routine starts, because Fly is what lowers it at the end.
    flying_ = true;
    flight_ = StartCoroutine(Fly(std::move(flight)));
}

eng::Routine ReceiveItem::Fly(Flight f) {
    eng::Transform* t = transform();
    const float dt = eng::Time::fixedDeltaTime();
    // Outward: the speed falls linearly to zero.
    while (f.speed >= 0) {
        t->set_position(t->position() + f.direction * (f.speed * dt));
        f.speed += f.change;
        t->Rotate(f.spin);
        co_await eng::WaitFixedStep();
    }
    // Homing: the speed is negative now and keeps growing, so the pickup always catches its target.
    for (;;) {
        eng::Transform* target = f.target.get();
        if (!target || !target->gameObject()->activeInHierarchy()) {
            // The boss or the pad went away: the money is booked already, only the picture ends.
            flying_ = false;
            DoRecycle();
            co_return;
        }
        const eng::Vector3 v = t->position() - target->position();
        const float dist = v.magnitude();
        // Size follows the remaining distance. Towards the boss a coin is full size until 1 unit
        // away; towards a pad it is at most half size, and shrinks from 0.75 units on, so 0.3
        // units gives 0.2.
        const float shrink = f.toBoss ? std::clamp(dist, 0.0f, 1.0f) : std::clamp(dist / 1.5f, 0.0f, 0.5f);
        t->set_localScale(eng::Vector3{1, 1, 1} * shrink);
        // At or past the target this step. Measured by the speed, not the step: a pickup a hair from its
        // target has no direction left to move in (normalized() is zero there) and would hover for good.
        if (std::abs(f.speed) * dt >= dist) {
            t->set_position(target->position());
            break;
        }
        // v points from the target to the coin, and the negative speed turns that into a move
        // towards the target. Adding the negative change then makes each step longer.
        t->set_position(t->position() + v.normalized() * (f.speed * dt));
        f.speed += f.change;
        t->Rotate(f.spin);
        co_await eng::WaitFixedStep();
    }
    if (f.toBoss) {
        co_await eng::WaitEndOfFrame();
        if (Boss* boss = CurrentBoss()) boss->CollectMoney();
    } else {
        co_await eng::WaitFixedStep();
    }
    flying_ = false;
    // The callback runs before DoRecycle, since recycling deactivates the object and ends this
    // routine. The flag is already down by then, so the callback sees a coin that has landed.
    auto done = std::move(f.onComplete);
    if (done) done();
    DoRecycle();
}

// ---- collect effect ----

bool PlayCollectEffect(int64_t& startTimeStamp, int64_t cdMs) {
    const int64_t now = TimeUtil::GetNowTimestampMS();
    // A clock that went back ends the wait rather than stretching it.
    if (now >= startTimeStamp && now - startTimeStamp < cdMs) return false;
    eng::Transform* point = BossCollectPoint();
    if (!point) return false;
    UnitCreator::Instance().CreateEffect(CollectEffectAsset, point);
    // Stamped after the effect is made, so a call that finds no boss does not start the wait.
    startTimeStamp = now;
    return true;
}

// Coins launched per frame, growing with the pile: 50 coins give 10, 200 give 20, and 300 or more
// give 30.
int PileInterval(int count) { return std::clamp(count / 10, 10, 30); }

// The pile is taken by value, so the caller may clear its own list at once. The done callback runs
// when the last coin has been launched, not when it has landed.
eng::Routine FlyPileToBoss(std::vector<SpawnRef<ReceiveItem>> pile, std::function<void()> arrived,
                           std::function<void()> done) {
    const int interval = PileInterval(static_cast<int>(pile.size()));
    for (size_t i = 0; i < pile.size(); ++i) {
        if (ReceiveItem* coin = pile[i].get()) coin->FlyToPlayer(arrived);
        // Index 0 also matches, so the first coin leaves alone. With an interval of 10, coins 1 to
        // 10 go in the next frame, 11 to 20 in the one after.
        if (static_cast<int>(i) % interval == 0) co_await eng::WaitEndOfFrame();
    }
    if (done) done();
}

// ---- InitCoinPlace ----

void InitCoinPlace::Reflect(eng::Reflector<InitCoinPlace>& r) { r.Field("restoreArea", &InitCoinPlace::restoreArea); }

int InitCoinPlace::SavedCount() const {
    if (!buildingData || buildingData->resourceCount().empty()) return 0;
    return buildingData->resourceCount()[0];
}

// Fills a row by columns, then the rows of a layer, then the next layer. For an area of 4 by 3,
// index 17 is layer 1, row 1, column 1, at (-0.85, 0.33, -0.275). The lower limit of 1 keeps a
// zero area from causing a division by zero.
eng::Vector3 InitCoinPlace::GetCoinPosition(int index) const {
    const int a = std::max(1, static_cast<int>(restoreArea.x));
    const int b = a * std::max(1, static_cast<int>(restoreArea.y));
    const int layer = index / b;
    const int r = index % b;
    const int row = r / a;
    const int column = r % a;
    return {static_cast<float>(column) * 0.85f - restoreArea.x * 0.85f * 0.5f, static_cast<float>(layer) * 0.33f,
            static_cast<float>(row) * 0.55f - restoreArea.y * 0.55f * 0.5f};
}

void InitCoinPlace::ClearCoins() {
    // Coins of an earlier set-up that never flew go back with it.
    for (auto& ref : coins)
        if (ReceiveItem* coin = ref.get(); coin && !coin->IsFlying()) coin->DoRecycle();
    coins.clear();
}

void InitCoinPlace::OnDeSpawn(PrefabPoolManager& ppm) {
    ClearCoins();
    Building::OnDeSpawn(ppm);
}

void InitCoinPlace::Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) {
    Building::Init(std::move(data), config);
    ClearCoins();
    if (!buildingData || buildingData->resourceCount().empty()) return;
    const int count = buildingData->resourceCount()[0];
    const int itemId = buildingData->resourceType().empty() ? CoinItemId : buildingData->resourceType()[0];
    if (count > 0) {
        auto* tables = GameEntry::DataTable();
        auto* items = tables ? tables->GetDataTable<DRItem>() : nullptr;
        const DRItem* row = items ? items->GetDataRow(itemId) : nullptr;
        if (!row) {
            GameLog("InitCoinPlace").Error("no \"Item\" row {0} for the start pile", itemId);
        } else {
            if (count > MaxShownCoins)
                GameLog("InitCoinPlace").Warning("{0} coins saved; showing {1}", count, MaxShownCoins);
            // The cap affects the display only; TriggerEnter pays out the full saved count.
            const int shown = std::min(count, MaxShownCoins);
            if (auto* pools = PrefabPoolManager::Instance()) pools->Reserve(row->ItemAssetId(), shown);
            for (int i = 0; i < shown; ++i) {
                TUnit* unit = UnitCreator::Instance().CreateUnit(row->ItemAssetId(), transform(), GetCoinPosition(i),
                                                                 {0, 0, 0}, {1, 1, 1}, true, false);
                auto* coin = dynamic_cast<ReceiveItem*>(unit);
                if (!coin) {
                    GameLog("InitCoinPlace").Error("asset {0} is not a money pickup", row->ItemAssetId());
                    if (unit) unit->DoRecycle();
                    // Every coin uses the same asset, so the rest would fail in the same way.
                    break;
                }
                coin->Init(*row);
                coins.emplace_back(coin);
            }
        }
    }
    CreateBoxOfDiamonds();
}

void InitCoinPlace::CreateBoxOfDiamonds() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->currentLevelConfig().InitDiamond <= 0) return;
    gf::SettingComponent* setting = GameEntry::Setting();
    if (!setting || !setting->GetBool(GameManager::HasBoxOfDiamondsInNewFloor, false)) return;
    eng::Transform* t = transform();
    TUnit* unit =
        UnitCreator::Instance().CreateUnit(BoxOfDiamondAsset, gm->buildingRoot.get(),
                                           t->position() + t->forward() * 3.0f, {0, 0, 0}, {1, 1, 1}, false, true);
    auto* box = unit ? unit->GetComponent<BoxOfDiamond>() : nullptr;
    if (!box) {
        if (unit) GameLog("InitCoinPlace").Error("asset 405 is not a box of diamonds");
        return;
    }
    box->diamondCount = gm->currentLevelConfig().InitDiamond;
    box->needAds = false;
}

void InitCoinPlace::OnCoinArrived() { PlayCollectEffect(startTimeStamp, CDms); }

void InitCoinPlace::TriggerEnter(eng::Collider& other) {
    Building::TriggerEnter(other);
    if (!other.GetComponentInParent<Boss>()) return;
    // Read from the saved record, not from the shown coins, and before it is set to zero below.
    const int count = SavedCount();
    if (count < 1) return;
    if (gf::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlaySound(*sound, CollectSound);
    SpawnRef<InitCoinPlace> self(this);
    StartCoroutine(FlyPileToBoss(coins, [self] {
        if (InitCoinPlace* pile = self.get()) pile->OnCoinArrived();
    }));
    // The routine holds its own copy, so clearing here hands the coins over: a later ClearCoins
    // will not recycle those still waiting to launch.
    coins.clear();
    if (ItemProxy* items = ProxyManager::ItemProxy())
        items->AddItem(CoinItemId, count);
    else
        GameLog("InitCoinPlace").Error("no inventory; the start pile is kept");
    // The saved count is zeroed just when an inventory exists to take the money. After that,
    // walking in again finds 0 and returns early, so the pile is not paid twice.
    if (ProxyManager::ItemProxy()) {
        if (BuildingProxy* floor = ProxyManager::BuildingProxy()) floor->SetResourceCount(*buildingData, 0, 0);
    }
    UserProxy* user = ProxyManager::UserProxy();
    if (user && user->Level() == 1) NewUserGuideManager::Instance()->NextGuide(0);
}

}  // namespace RKGame
