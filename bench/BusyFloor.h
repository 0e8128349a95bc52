#pragma once
// A packaged floor with every building unlocked, the workers kept awake, every porter hired, the
// overseers on patrol and the belts loaded with goods, shared by the benchmarks that play it.
#include <cstddef>
#include <vector>

#include "world/actors/AIPorter.h"
#include "world/actors/Overseer.h"
#include "world/actors/OverseerPlatform.h"

#include "data/records/BuildingProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "framework/SettingComponent.h"
#include "game/App.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "world/AiPorterPlatform.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"
#include "world/GameManager.h"
#include "world/MoneyPickups.h"
#include "world/PriceFloor.h"
#include "world/Treasury.h"
#include "world/Worker.h"
#include "screens/SkinButton.h"
#include "screens/TransportButton.h"
#include "screens/UIMainForm.h"

namespace busyfloor {

constexpr float kFrame = 1.0f / 45.0f;
constexpr size_t kItemsPerBelt = 8;

/// Calls fn(pad) for each porter pad of the floor's recruitment buildings.
template <class Fn>
void ForEachPorterPad(Fn&& fn) {
    for (const auto& b : RKGame::GameManager::Instance()->buildings())
        if (auto* recruitment = dynamic_cast<RKGame::Recruitment*>(b.get()))
            for (const auto& p : recruitment->aiPorterPlatforms)
                if (RKGame::AiPorterPlatform* pad = p.get()) fn(*pad);
}

/// Hires every porter the floor offers, by coins or by a reward as its pad asks.
inline void HireEveryPorter() {
    ForEachPorterPad([](RKGame::AiPorterPlatform& pad) { pad.MakeDeal(pad.IsAdOffered()); });
}

/// Porters hired and at work.
inline size_t HiredPorters() {
    size_t hired = 0;
    ForEachPorterPad(
        [&](RKGame::AiPorterPlatform& pad) { hired += pad.AiPorter && !pad.IsAdOffered() && !pad.IsPriceOffered(); });
    return hired;
}

/// Sends every overseer waiting on its pad on a patrol; the number now patrolling.
inline size_t StartPatrols() {
    size_t patrolling = 0;
    for (const auto& u : RKGame::GameManager::Instance()->allElements())
        if (auto* pad = dynamic_cast<RKGame::OverseerPlatform*>(u.get())) {
            pad->OverseerStart();
            if (RKGame::Overseer* o = pad->overseer.get(); o && o->IsOnPatrol()) ++patrolling;
        }
    return patrolling;
}

/// Plays into `level` and opens everything on it, with about `itemsPerBelt` goods riding on each belt;
/// false when the floor never came up.
inline bool BuildBusyFloor(eng::Player& player, int level = 3, size_t itemsPerBelt = kItemsPerBelt) {
    using namespace RKGame;
    if (!App::Launch()) return false;
    for (int i = 0; i < 900; ++i) {
        if (auto* setting = GameEntry::Setting(); setting && !setting->GetBool("EULA")) setting->SetBool("EULA", true);
        GameManager* gm = GameManager::Instance();
        if (gm && gm->mainform.get() && gm->environment()) break;
        player.Frame(0.1f);
    }
    GameManager* gm = GameManager::Instance();
    BuildingProxy* saved = ProxyManager::BuildingProxy();
    if (!gm || !saved || !ProxyManager::UserProxy()) return false;
    ProxyManager::UserProxy()->SetLevel(level);
    gm->EnterNewLevel(false);
    // The HUD as a player who has come this far sees it: the shop buttons the earlier floors unlocked.
    if (auto* hud = dynamic_cast<UIMainForm*>(gm->mainform.get()); hud && level > 3) {
        GameEntry::Setting()->SetBool(Constant::Setting::HasUnlockedTransportatioin, true);
        GameEntry::Setting()->SetBool(Constant::Setting::HasUnlockedSkin, true);
        for (eng::Component* button :
             {static_cast<eng::Component*>(hud->btnTransport.get()), static_cast<eng::Component*>(hud->btnSkin.get())})
            if (button) button->gameObject()->SetActive(true);
    }
    for (int guard = 0; guard < 64 && saved->UnlockBuildings() && !saved->UnlockBuildings()->empty(); ++guard) {
        auto pad = saved->UnlockBuildings()->front();
        for (const auto& u : gm->allElements())
            if (auto* floor = dynamic_cast<PriceFloor*>(u.get());
                floor && floor->priceFloorPoolTransform.Index == pad->id)
                floor->DoRecycle();
        gm->CreateUnlockBuilding(pad);
    }
    for (int i = 0; i < 600 && gm->gameState() != GameState::Playing; ++i) player.Frame(kFrame);
    // The boss has collected the start pile long before the floor is this busy.
    eng::Transform* boss = gm->GetBossTransform();
    for (const auto& b : gm->buildings())
        if (Building* building = b.get();
            boss && building && building->buildingId == gm->currentLevelConfig().InitCoinPlaceId) {
            boss->set_position(building->transform()->position());
            for (int i = 0; i < 200; ++i) player.Frame(kFrame);
            boss->set_position(gm->buildingRoot->TransformPoint(gm->currentLevelConfig().PlayerInitPosition));
        }
    for (const auto& b : gm->buildings())
        if (auto* worker = dynamic_cast<Worker*>(b.get())) worker->workingDuration = -1;
    HireEveryPorter();
    for (int i = 0; i < 90; ++i) player.Frame(kFrame);
    // Load the belts: each worker makes goods until its belt carries enough of them.
    for (int round = 0; round < 200; ++round) {
        bool loaded = true;
        for (const auto& b : gm->ConveyorBelts())
            if (ConveyorBelt* belt = b.get(); belt && belt->itemsOnBelt.size() < itemsPerBelt) loaded = false;
        if (loaded) break;
        for (const auto& b : gm->buildings())
            if (auto* worker = dynamic_cast<Worker*>(b.get())) {
                worker->OnCuttingFinish();
                if (auto* arm = dynamic_cast<RoboticArm*>(worker)) arm->OnPutOnBelt();
            }
        for (int i = 0; i < 10; ++i) player.Frame(kFrame);
    }
    StartPatrols();
    return true;
}

/// The floor's coin piles.
inline std::vector<RKGame::Treasury*> Treasuries() {
    RKGame::GameManager* gm = RKGame::GameManager::Instance();
    eng::Transform* root = gm ? gm->buildingRoot.get() : nullptr;
    return root ? root->GetComponentsInChildren<RKGame::Treasury>() : std::vector<RKGame::Treasury*>{};
}

/// Coins lying in the piles.
inline size_t PileCoins() {
    size_t n = 0;
    for (RKGame::Treasury* t : Treasuries())
        for (const auto& c : t->coins)
            if (RKGame::ReceiveItem* coin = c.get(); coin && !coin->IsFlying()) ++n;
    return n;
}

/// Caps the piles so they hold about `total` coins between them (each its own maximum when `total` is
/// negative) and fills them at the pace of sales, a batch a frame; later sales add to the amounts, not to
/// the piles. Returns once every coin has landed.
inline size_t FillPiles(eng::Player& player, int total) {
    const auto treasuries = Treasuries();
    if (treasuries.empty()) return 0;
    const int count = static_cast<int>(treasuries.size());
    for (RKGame::Treasury* t : treasuries)
        if (total >= 0) t->MaxShownCashes = (total + count - 1) / count;
    for (bool growing = true; growing;) {
        growing = false;
        for (RKGame::Treasury* t : treasuries)
            for (int i = 0; i < RKGame::Treasury::CoinBatch && static_cast<int>(t->coins.size()) < t->MaxShownCashes;
                 ++i) {
                const size_t before = t->coins.size();
                t->CreateACoin();
                growing = growing || t->coins.size() > before;
            }
        player.Frame(kFrame);
    }
    for (int i = 0; i < 90; ++i) player.Frame(kFrame);  // the last jumps into the pile take 0.4 s
    return PileCoins();
}

/// Goods riding on the floor's belts.
inline size_t RidingItems() {
    size_t riding = 0;
    for (const auto& b : RKGame::GameManager::Instance()->ConveyorBelts())
        if (auto* belt = b.get()) riding += belt->itemsOnBelt.size();
    return riding;
}

}  // namespace busyfloor
