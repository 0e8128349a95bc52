/*
 * Takes one price pad through a whole visit by moving the boss's transform and letting the game
 * notice him, instead of calling the pad's triggers directly. SetUp puts the prefabs and asset
 * rows in place, boots, then adds the pools, and PadAt spawns the pad under test. The test sets
 * pad->paid against the coin count at three stages: while paying, after walking off and once paid
 * up.
 */
#include <gtest/gtest.h>

#include "world/actors/BossFixture.h"
#include "world/MoneyPickups.h"
#include "world/PriceFloor.h"

namespace test {
namespace {

using namespace RKGame;

// The packaged pad under the packaged boss, walking on it as a player would.
class PadBossTest : public BossWorld {
protected:
    static constexpr int PadAsset = 30201, PayEffect = 12002;

    void SetUp() override {
        BossWorld::SetUp();
        resources.Write("Prefabs/Pad#30201.prefab", Packaged("World/Pads/PriceFloor#30201.prefab"));
        resources.Write("Prefabs/Coins#12002.prefab", Packaged("World/Effects/PadCoinEffect#12002.prefab"));
        resources.Write("Prefabs/Coin#22001.prefab", R"({"name": "Coin", "components": [{"type": "Coin"},
            {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.3, 0.5]}, {"type": "Rigidbody", "isKinematic": true}]})");
        std::string extra = AssetRows({"Pad#30201", "Coins#12002"});
        // The rows go in ahead of the closing tag and before BootBoss, so that the boot already
        // has both assets in its table.
        assetTable.insert(assetTable.find("</AssetTable>"), extra);
        BootBoss();
        auto* pools = PrefabPoolManager::Instance();
        for (int id : {PadAsset, PayEffect}) {
            pools->PoolKeys.push_back(id);
            PrefabPool pool;
            pool.Count = 4;
            pools->PoolValues.push_back(std::move(pool));
        }
    }
    PriceFloor* PadAt(eng::Vector3 at, int price) {
        auto* pad =
            dynamic_cast<PriceFloor*>(Creator().CreateUnit(PadAsset, nullptr, at, {0, 0, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(pad, nullptr);
        PriceFloorPoolTransform record;
        record.Index = 900;
        record.Price = price;
        if (pad) pad->Init(record, UnlockBuildingData::Create(900));
        return pad;
    }
};

TEST_F(PadBossTest, TheBossPaysByStandingOnThePadWithCoinsFlyingOntoIt) {
    Items().AddItem(1, 100);
    const eng::Vector3 at = kAway + eng::Vector3{0, 0, 8};
    PriceFloor* pad = PadAt(at, 30);
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(pad->countUI.get(), nullptr);
    EXPECT_EQ(pad->countUI->shown(), "30");

    bool flew = false;
    boss()->transform()->set_position(at);
    ASSERT_TRUE(RunUntil(
        [&] {
            // The predicate also latches flew, because a coin is in the air only for a while and
            // may be missed by a single look afterwards. The second wait keeps looking for the
            // same reason.
            for (const auto& ref : GM().allElements())
                if (auto* coin = dynamic_cast<ReceiveItem*>(ref.get()); coin && coin->IsSpawned() && coin->IsFlying())
                    flew = true;
            return pad->canPlaceItem;
        },
        100, kDt));
    EXPECT_TRUE(control()->GetSpState(BossSpState::SpendState));
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const auto& ref : GM().allElements())
                if (auto* coin = dynamic_cast<ReceiveItem*>(ref.get()); coin && coin->IsSpawned() && coin->IsFlying())
                    flew = true;
            return pad->paid >= 15;
        },
        400, kDt));
    EXPECT_TRUE(flew);

    boss()->transform()->set_position(kAway);  // walks off halfway
    RunFrames(3, kDt);
    EXPECT_FALSE(pad->canPlaceItem);
    EXPECT_FALSE(control()->GetSpState(BossSpState::SpendState));
    // Read after the three frames, so that a step taken before the exit was noticed still counts.
    // With 16 of the 30 paid, for example, 84 coins must remain.
    const int paid = pad->paid;
    Advance(1);
    EXPECT_EQ(pad->paid, paid);
    EXPECT_EQ(Items().ItemCount(1), 100 - paid);

    boss()->transform()->set_position(at);
    ASSERT_TRUE(RunUntil([&] { return pad->isEnough; }, 400, kDt));
    EXPECT_EQ(Items().ItemCount(1), 70);
    // The spend state ends with the last coin, although the boss still stands on the pad.
    EXPECT_FALSE(control()->GetSpState(BossSpState::SpendState));
}

}  // namespace
}  // namespace test
