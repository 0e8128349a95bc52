// The packaged game: the boss, steered only by touches on the screen, walks into a goods storage that
// holds goods, fills his stack from it and walks out again carrying them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "world/actors/Boss.h"
#include "world/actors/CarryItemHelper.h"
#include "world/actors/CarryProgressBar.h"
#include "engine/ui/Text.h"
#include "data/records/ProxyManager.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ItemProxy.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "framework/DataTable.h"
#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"
#include "game/GameBoot.h"
#include "world/Building.h"
#include "world/GoodsStorage.h"
#include "world/GameManager.h"
#include "world/ResourceItem.h"
#include "screens/UIFloatForm.h"
#include "world/UnitCreator.h"

namespace RKGame {
namespace {

constexpr float kDt = 1.0f / 45.0f;

class BossWalkTest : public test::GameBoot {
protected:
    static Boss* TheBoss() {
        GameManager* gm = GameManager::Instance();
        return gm ? gm->m_boss.get() : nullptr;
    }
    /// One drag from the middle of the screen toward a world direction on the floor.
    void Steer(eng::Vector3 towards, int frames) {
        const eng::Vector2 mid{eng::Screen::width() * 0.5f, eng::Screen::height() * 0.4f};
        eng::Vector2 d{towards.x, towards.z};
        const float len = std::hypot(d.x, d.y);
        if (len < 1e-4f) return;
        Drag(mid, {mid.x + d.x / len * 120, mid.y + d.y / len * 120}, frames);
    }
    std::string Errors() const {
        std::string out;
        for (const auto& e : logs->entries())
            if (e.type != eng::LogType::Log) out.append(e.message).append("\n");
        return out;
    }
    static float FlatDistance(eng::Vector3 a, eng::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(BossWalkTest, SteeredByTouchTheBossFillsHisStackAtAStorageAndCarriesItOut) {
    Boot();
    RunFrames(1, kDt);
    GameEntry::Setting()->SetBool("EULA", true);
    ASSERT_TRUE(RunUntil(
        [] {
            GameManager* gm = GameManager::Instance();
            return gm && gm->floatForm.get() && gm->gameState() == GameState::Playing && TheBoss();
        },
        2000, kDt))
        << Errors();
    GameManager& gm = *GameManager::Instance();

    // The first pad's line is bought for him; its storage gets goods.
    BuildingProxy* floor = ProxyManager::BuildingProxy();
    ASSERT_TRUE(floor && floor->UnlockBuildings() && !floor->UnlockBuildings()->empty());
    gm.CreateUnlockBuilding(floor->UnlockBuildings()->front());
    RunFrames(2, kDt);
    ASSERT_FALSE(gm.GoodsStorages().empty());
    GoodsStorage* storage = gm.GoodsStorages().front().get();
    ASSERT_NE(storage, nullptr);
    const DRItem* row = nullptr;
    for (DRItem* r : GameEntry::DataTable()->GetDataTable<DRItem>()->GetAllDataRows())
        if (r->Type() == static_cast<int>(ItemCollectType::Stack) && !row) row = r;
    ASSERT_NE(row, nullptr);
    constexpr int kGoods = 6;
    for (int i = 0; i < kGoods; ++i) {
        auto* item = dynamic_cast<ResourceItem*>(UnitCreator::Instance().CreateUnit(
            row->ItemAssetId(), nullptr, storage->transform()->position(), {0, 0, 0}, {1, 1, 1}, false, false));
        ASSERT_NE(item, nullptr);
        item->Init(*row);
        storage->ReceiveItem(*item);
    }
    ASSERT_EQ(storage->ItemCount(), kGoods);
    const int recordedBefore = ProxyManager::ItemProxy()->ItemCount(row->Id());

    // Walk in, a few steps at a time, toward the middle of the storage.
    Boss* boss = TheBoss();
    const eng::Vector3 start = boss->transform()->position();
    const float startDistance = FlatDistance(start, storage->transform()->position());
    for (int tries = 0; tries < 60 && storage->ItemCount() > 0; ++tries) {
        const eng::Vector3 to = storage->transform()->position() - boss->transform()->position();
        Steer(to, FlatDistance(boss->transform()->position(), storage->transform()->position()) > 1.0f ? 8 : 3);
        RunFrames(2, kDt);
    }
    EXPECT_EQ(storage->ItemCount(), 0);
    ASSERT_EQ(boss->carryItemHelper->Count(), kGoods);
    EXPECT_EQ(ProxyManager::ItemProxy()->ItemCount(row->Id()), recordedBefore + kGoods);
    // The HUD's bar shows the load.
    ASSERT_NE(gm.carryProgressBar(), nullptr);
    EXPECT_EQ(gm.carryProgressBar()->countText->text(), std::to_string(kGoods));

    // And out again, away from where he came: the goods stay with him and land on his stack.
    const eng::Vector3 inside = boss->transform()->position();
    Steer(start - storage->transform()->position(), 40);
    RunFrames(30, kDt);
    EXPECT_GT(FlatDistance(boss->transform()->position(), storage->transform()->position()), 2.0f);
    EXPECT_GT(FlatDistance(boss->transform()->position(), inside), 1.0f);
    EXPECT_LT(FlatDistance(boss->transform()->position(), start), startDistance + 1.0f);
    EXPECT_EQ(boss->carryItemHelper->Count(), kGoods);
    for (ResourceItem* item : boss->carryItemHelper->resourceItems()) {
        EXPECT_TRUE(item->inPlace);
        EXPECT_TRUE(item->transform()->IsChildOf(boss->transform()));
    }
    EXPECT_FLOAT_EQ(boss->velocity.x, 0);  // the finger is up
    EXPECT_FLOAT_EQ(boss->velocity.y, 0);
}

}  // namespace
}  // namespace RKGame
