/*
 * Brings a running game into a full, busy state by moving things directly and then playing frames,
 * so that the game's own code does the picking up and the landing of coins. StartBusyFloor has to
 * succeed first; the fill functions return without effect when the objects they need are absent.
 * Each wait has a frame limit, so none can hang.
 */
#include "host/DebugFloor.h"

#include <algorithm>

#include "world/actors/Boss.h"
#include "android/KelboAds.h"
#include "world/actors/CarryItemHelper.h"
#include "bench/BusyFloor.h"
#include "world/Building.h"
#include "world/GoodsStorage.h"
#include "world/Treasury.h"

namespace host {

using RKGame::GameManager;

bool StartBusyFloor(eng::Player& player, int level) { return busyfloor::BuildBusyFloor(player, level); }

void FillBossStack(eng::Player& player) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    eng::Transform* boss = gm->GetBossTransform();
    auto* porter = boss ? boss->GetComponent<RKGame::Boss>() : nullptr;
    RKGame::CarryItemHelper* stack = porter ? porter->carryItemHelper.get() : nullptr;
    if (!stack) return;
    const eng::Vector3 home = boss->position();
    for (const auto& ref : gm->GoodsStorages()) {
        RKGame::GoodsStorage* storage = ref.get();
        if (!storage || stack->IsFull()) continue;
        // Beside the storage at the boss's own height: a jump in height would tip him over.
        const eng::Vector3 at = storage->transform()->position();
        boss->set_position({at.x, home.y, at.z});
        // At most 120 frames per storage, so an empty one cannot hold up the walk.
        for (int i = 0; i < 120 && !stack->IsFull(); ++i) player.Frame(busyfloor::kFrame);
    }
    boss->set_position(home);
    // Keeps his heading and removes any tilt picked up on the way.
    boss->set_eulerAngles({0, boss->eulerAngles().y, 0});
    for (int i = 0; i < 45; ++i) player.Frame(busyfloor::kFrame);
}

void FillTreasuries(eng::Player& player, int coins) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->buildingRoot.get()) return;
    // Tops up to the target: asked for 50 with 40 shown at most and 10 present, it adds 30. A
    // treasury already above the target gets 0.
    for (RKGame::Treasury* t : gm->buildingRoot->gameObject()->GetComponentsInChildren<RKGame::Treasury>())
        t->AddCoin(
            std::max(0, (coins < 0 ? t->MaxShownCashes : std::min(coins, t->MaxShownCashes)) - int(t->coins.size())));
    for (int i = 0; i < 120; ++i) player.Frame(busyfloor::kFrame);
}

void SettleAds(eng::Player& player) {
    int quiet = 0;
    // One frame with an ad sets the count back to 0. The limit of 2700 frames ends the wait even
    // if ads keep coming.
    for (int i = 0; i < 45 * 60 && quiet < 90; ++i) {
        player.Frame(busyfloor::kFrame);
        quiet = eng::java::KelboAds::CurrentShow() ? 0 : quiet + 1;
    }
}

}  // namespace host
