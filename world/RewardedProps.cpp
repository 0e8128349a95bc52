/*
 * Runs reward props from spawn to removal: they spin and bob until the player touches them, then
 * open an offer or pay at once. TriggerEnter leads to OnBossEnter, and the dialog's answer comes
 * back to OnRewarded through a reference tied to the prop's current life. Each payout tests CanPay
 * and then calls DoRecycle, whose shrinking flag turns away later answers. Coins and diamonds are
 * booked by a delayed timer, while the flying pickups are just the picture of it. A closed ad box
 * also starts the wait that brings the next one.
 */
#include "world/RewardedProps.h"

#include <string>

#include "world/actors/Boss.h"
#include "world/actors/Joystick.h"
#include "data/GameText.h"
#include "data/GameUtil.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "tween/Tween.h"
#include "world/UIBoxOfDiamondData.h"
#include "ui/UIComponentExtend.h"
#include "world/FloorHud.h"
#include "world/GameManager.h"
#include "world/MoneyPickups.h"
#include "world/RewardedPropsManager.h"
#include "world/UnitCreator.h"

namespace RKGame {
namespace {

int PlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    // Without a user record the level is 0, which never equals SkinGuideLevel.
    return user ? user->Level() : 0;
}

}  // namespace

// ---- RewardPropsItem ----

void RewardPropsItem::Reflect(eng::Reflector<RewardPropsItem>& r) { r.Field("item", &RewardPropsItem::item); }

void RewardPropsItem::OnSpawn(PrefabPoolManager& ppm) {
    TUnit::OnSpawn(ppm);
    recyled = false;
    shrinking_ = false;
    // The loops below never end by themselves, so leftovers from an earlier life would run on
    // beside the new ones.
    KillTweens();
    if (eng::Transform* model = item.get()) {
        // Incremental loops start each turn where the last one ended, so the spin is steady: 360
        // degrees in 9 seconds is 40 degrees a second.
        tween::RotateBy(model, {0, 360, 0}, SpinSeconds)
            .SetEase(tween::Ease::Linear)
            .SetLoops(-1, tween::LoopType::Incremental)
            .SetTarget(model);
        // Yoyo runs the move forwards and then backwards, one second each way, so the model
        // returns to its starting height without a jump.
        tween::LocalMoveY(model, BobHeight, BobSeconds)
            .SetEase(tween::Ease::Linear)
            .SetLoops(-1, tween::LoopType::Yoyo)
            .SetTarget(model);
    }
}

void RewardPropsItem::OnDeSpawn(PrefabPoolManager& ppm) {
    TUnit::OnDeSpawn(ppm);
    KillTweens();
    shrinking_ = false;
    // The bob can be stopped at any height. Putting the model back to 0.5 gives the next life the
    // same starting point, instead of one that drifts with each reuse.
    if (eng::Transform* model = item.get()) model->set_localPosition({0, 0.5f, 0});
}

void RewardPropsItem::KillTweens() {
    // Two targets are in use: spin and bob belong to the model, the shrink to the prop's own
    // transform.
    if (eng::Transform* model = item.get()) tween::KillAll(model);
    tween::KillAll(transform());
}

// Turns false as soon as the shrink starts, not when it ends, so a prop that is visibly leaving
// can't be triggered or paid.
bool RewardPropsItem::CanPay() const { return IsSpawned() && !recyled && !shrinking_; }

void RewardPropsItem::TriggerEnter(eng::Collider& other) {
    TUnit::TriggerEnter(other);
    if (!CanPay() || !other.CompareTag("Player")) return;
    OnBossEnter();
}

void RewardPropsItem::DoRecycle() {
    // A prop already back in its pool (its floor was cleared) has nothing left to remove.
    if (!IsSpawned() || recyled || shrinking_) return;
    // Set before the tween starts, so a second call during the 0.3 seconds returns early and the
    // shrink runs once.
    shrinking_ = true;
    SpawnRef<RewardPropsItem> life(this);
    tween::Scale(transform(), 0.0f, ShrinkSeconds)
        .SetEase(tween::Ease::InBack)
        .SetTarget(transform())
        .OnComplete([life] {
            if (RewardPropsItem* self = life.get()) {
                // The qualified call goes straight to the base removal; a virtual call would enter
                // this override again and start another shrink.
                self->shrinking_ = false;
                self->TUnit::DoRecycle();
            }
        });
}

void RewardPropsItem::StopBoss() {
    if (Joystick* joystick = Joystick::Instance()) joystick->StopBossMoving();
}

void RewardPropsItem::FlyPickupsToBoss(int assetId, int count) {
    const eng::Vector3 center = transform()->position();
    for (int i = 0; i < count; ++i) {
        eng::Vector3 offset = eng::Random::onUnitSphere();
        // Mirrors the lower half of the sphere upwards, so pickups start level with the prop or
        // above it: an offset y of -0.4 becomes 0.4.
        if (offset.y < 0) offset.y = -offset.y;
        const eng::Vector3 euler = eng::Random::onUnitSphere() * 360.0f;
        TUnit* unit = UnitCreator::Instance().CreateUnit(assetId, nullptr, center + offset * PickupRadius, euler,
                                                         {1, 1, 1}, false, false);
        if (!unit) continue;
        // The amount is booked by the prop; the pickup is only its picture and goes back to its pool.
        auto* pickup = dynamic_cast<ReceiveItem*>(unit);
        // A unit of the wrong type is recycled at once, because nothing else here would take it
        // off the floor.
        if (!pickup) {
            GameLog("RewardPropsItem").Error("asset {0} is not a money pickup; it cannot fly", assetId);
            unit->DoRecycle();
            continue;
        }
        pickup->FlyToPlayer(nullptr);
    }
}

// ---- InfiniteStack ----

void InfiniteStack::OnBossEnter() {
    StopBoss();
    SpawnRef<InfiniteStack> life(this);
    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::InfiniteStackUI, std::function<void()>([life] {
                                      if (InfiniteStack* self = life.get()) self->OnRewarded();
                                  }));
}

void InfiniteStack::OnRewarded() {
    // Tested again here because the dialog may answer long after it was opened, when the prop is
    // shrinking or gone.
    if (!CanPay()) return;
    // Runs before the reward is handed out, so a repeated answer already fails CanPay.
    DoRecycle();
    GameManager* gm = GameManager::Instance();
    if (Boss* boss = gm ? gm->m_boss.get() : nullptr) boss->EnterInfiniteStackMode();
    TLog::Add("path_level", "unlimited_capacity_suc", {std::string("level"), std::to_string(PlayerLevel())});
    GameUtil::ShowToast(GameText::Get(GameText::InfiniteStackReward));
}

// ---- BoxOfCash ----

void BoxOfCash::OnBossEnter() {
    StopBoss();
    SpawnRef<BoxOfCash> life(this);
    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::BoxOfCashUI,
                                  std::function<void(int)>([life](int amount) {
                                      if (BoxOfCash* self = life.get()) self->OnRewarded(amount);
                                  }));
}

void BoxOfCash::OnRewarded(int amount) {
    // The DoRecycle further down makes this false, so a second answer from the dialog adds no
    // coins.
    if (!CanPay()) return;
    FlyPickupsToBoss(CoinPickupAsset, CoinPickups);
    // Owned by the box's object, which outlives its life on the floor: the coins arrive even though the
    // box is back in its pool by then.
    eng::Timers::Once(this, PayDelay, [amount] {
        // The inventory is looked up when the timer fires, not when it is set, so the coins go to
        // the one that exists by then.
        ItemProxy* items = ProxyManager::ItemProxy();
        if (!items) {
            GameLog("BoxOfCash").Error("no inventory; the coins of the box are lost");
            return;
        }
        items->AddItem(1, amount);
        GameUtil::ShowToast(GameText::Format(GameText::CashReward, amount));
    });
    DoRecycle();
    TLog::coin_add_click();
}

// ---- BoxOfDiamond ----

void BoxOfDiamond::Reflect(eng::Reflector<BoxOfDiamond>& r) {
    r.Field("needAds", &BoxOfDiamond::needAds).Field("diamondCount", &BoxOfDiamond::diamondCount);
}

void BoxOfDiamond::OnSpawn(PrefabPoolManager& ppm) {
    RewardPropsItem::OnSpawn(ppm);
    // Both flags last for one life; left over from the previous one, they would keep this box from
    // paying or closing.
    paid_ = false;
    closed_ = false;
    TLog::diamond_add_show();
}

void BoxOfDiamond::OnBossEnter() {
    // An ad box stops here and waits for its dialog, which may report a reward, a closing or both.
    if (needAds) {
        StopBoss();
        SpawnRef<BoxOfDiamond> life(this);
        UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::BoxOfDiamondUI,
                                      UIBoxOfDiamondData::Create(
                                          [life](int diamond) {
                                              if (BoxOfDiamond* self = life.get()) self->OnRewarded(diamond);
                                          },
                                          [life] {
                                              if (BoxOfDiamond* self = life.get()) self->OnClosed();
                                          }));
        return;
    }
    // Pays and starts the removal straight away; the steps below no longer depend on the box still
    // standing.
    OnRewarded(diamondCount);
    gf::SettingComponent* setting = GameEntry::Setting();
    if (setting) setting->SetBool(HasBoxOfDiamondsInNewFloor, false);
    // The guide belongs to level 3 exactly; a free box on another level ends here.
    if (PlayerLevel() != SkinGuideLevel) return;
    if (setting) setting->SetBool(HasUnlockedSkin, true);
    // The guide state starts now but the guide itself opens a second later. If the HUD is missing
    // by then, the timer sets Playing again so the game doesn't stay in Guide.
    if (GameManager* gm = GameManager::Instance()) gm->SetGameState(GameState::Guide);
    eng::Timers::Once(this, PayDelay, [] {
        GameManager* gm = GameManager::Instance();
        FloorHud* main = gm ? gm->Hud() : nullptr;
        if (main) {
            main->ShowSkinGuide();
        } else if (gm) {
            GameLog("BoxOfDiamond").Warning("no main form for the skin guide; play goes on");
            gm->SetGameState(GameState::Playing);
        }
    });
}

void BoxOfDiamond::OnRewarded(int diamond) {
    // paid_ covers repeated rewards, CanPay covers a box that is already closing, so a reward that
    // comes after OnClosed pays nothing.
    if (paid_ || !CanPay()) return;
    paid_ = true;
    FlyPickupsToBoss(DiamondPickupAsset, DiamondPickups);
    eng::Timers::Once(this, PayDelay, [diamond] {
        UserProxy* user = ProxyManager::UserProxy();
        if (!user) {
            GameLog("BoxOfDiamond").Error("no user record; the diamonds of the box are lost");
            return;
        }
        user->AddDiamond(diamond);
    });
    // Must follow the pickups and the timer, since it starts the removal that ends CanPay.
    OnClosed();
    TLog::diamond_add_click();
}

void BoxOfDiamond::OnClosed() {
    // The reward path and the dialog's close callback both end up here. Without closed_, the
    // second one would start the wait for the next box over again.
    if (closed_ || !IsSpawned() || recyled) return;
    closed_ = true;
    DoRecycle();
    if (!needAds) return;
    // The completion is a static function, so the wait doesn't depend on this box, which is back
    // in its pool long before the 300 seconds are over.
    if (RewardedPropsManager* props = RewardedPropsManager::Instance())
        props->RegistRewardedPropsEvent(RewardedPropsEventType::BoxOfDiamondShowInterval, nullptr,
                                        &BoxOfDiamond::CreateNextAdBox);
}

void BoxOfDiamond::CreateNextAdBox() {
    GameManager* gm = GameManager::Instance();
    // The assignment inside the condition stops at the first live counter and leaves null when the
    // list is empty or holds dead references.
    SettlementClerk* counter = nullptr;
    if (gm)
        for (const auto& c : gm->SettlementClerks())
            if ((counter = c.get())) break;
    if (!counter) {
        GameLog("BoxOfDiamond").Warning("no settlement counter on the floor; no next box of diamonds");
        return;
    }
    TUnit* unit = UnitCreator::Instance().CreateUnit(AdAssetId, counter->transform(), {6, 0, 1}, {0, 0, 0}, {1, 1, 1},
                                                     true, true);
    // OnSpawn doesn't touch needAds, so it is set here; otherwise OnBossEnter would take the free
    // path and pay diamondCount.
    if (auto* box = unit ? unit->GetComponent<BoxOfDiamond>() : nullptr) box->needAds = true;
}

}  // namespace RKGame
