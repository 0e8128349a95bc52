// What a paid box sends to the boss: its pickups fly the money flight into the boss, following him
// while he walks, and the amount arrives once.
#include <gtest/gtest.h>

#include <vector>

#include "SalesFixture.h"
#include "world/RewardedProps.h"

namespace test {
namespace {

// Extends the sales floor with a cash box. The prefab and its asset row go in before the floor
// starts, the pool entry after it, and the test then follows the pickups through references that
// turn empty once a pickup is recycled.
class PropsPickups : public Sales {
protected:
    static constexpr int CashBoxAsset = 402;

    void SetUp() override {
        Sales::SetUp();
        CopyPackaged("World/Props/BoxOfCash#402");
        // The row has to be in the table before Start brings up the floor.
        assetTable.insert(assetTable.find("</AssetTable>"), AssetRows({"BoxOfCash#402"}));
    }
    void Start() {
        StartFloor();
        auto* pools = RKGame::PrefabPoolManager::Instance();
        // Keys and values are parallel lists, so each new key needs a value pushed with it to stay
        // at the same index.
        pools->PoolKeys.push_back(CashBoxAsset);
        pools->PoolValues.emplace_back();
    }
    // Returns references and not raw pointers, so a caller can tell a pickup that has landed from
    // one still flying.
    static std::vector<RKGame::SpawnRef<RKGame::ReceiveItem>> Pickups(int asset) {
        std::vector<RKGame::SpawnRef<RKGame::ReceiveItem>> found;
        for (const auto& ref : GM().allElements())
            if (RKGame::TUnit* u = ref.get(); u && u->IsSpawned() && u->AssetId == asset)
                if (auto* p = dynamic_cast<RKGame::ReceiveItem*>(u)) found.emplace_back(p);
        return found;
    }
};

TEST_F(PropsPickups, APaidBoxsPickupsReachTheWalkingBossAndTheAmountArrivesOnce) {
    struct Case {
        const char* name;
        int box, pickup, count, amount;
    };
    Start();
    // The number of pickups is separate from the amount: 10 coins stand for 240, and 20 diamonds
    // for 30.
    for (const Case& c : {Case{"cash", CashBoxAsset, CoinPickupAsset, 10, 240},
                          Case{"diamonds", AdBoxAsset, DiamondPickupAsset, 20, 30}}) {
        SCOPED_TRACE(c.name);
        RKGame::Boss& boss = *TheBoss();
        Put(boss, {0, 0, -30});
        auto* prop = dynamic_cast<RKGame::RewardPropsItem*>(
            Creator().CreateUnit(c.box, nullptr, {4, 0, -30}, {0, 0, 0}, {1, 1, 1}, false, false));
        ASSERT_NE(prop, nullptr);
        // Both cases share one floor, so the balances are read afresh and only their change is
        // compared.
        const int coins = Items().ItemCount(1), diamonds = User().Diamond();
        // Just one of these two casts succeeds for a given box, so one payout is made per case.
        if (auto* cash = dynamic_cast<RKGame::BoxOfCash*>(prop)) cash->OnRewarded(c.amount);
        if (auto* box = dynamic_cast<RKGame::BoxOfDiamond*>(prop)) box->OnRewarded(c.amount);

        // Taken before any step runs, because the pickups are spawned within the payout call
        // itself.
        auto pickups = Pickups(c.pickup);
        ASSERT_EQ(pickups.size(), static_cast<size_t>(c.count));
        std::vector<float> lastDistance(pickups.size(), -1);
        eng::Transform* target = boss.collectPoint.get();
        for (int f = 0; f < 150; ++f) {
            // The boss walks away while the pickups are in the air.
            Put(boss, boss.transform()->position() + eng::Vector3{4 * kStep, 0, 0});
            // Stepping after the move lets the pickups chase the boss's new place, which shifts by
            // 4 units a second.
            Step();
            for (size_t i = 0; i < pickups.size(); ++i)
                if (RKGame::ReceiveItem* p = pickups[i].get())
                    lastDistance[i] = eng::Vector3::Distance(p->transform()->position(), target->position());
        }
        for (size_t i = 0; i < pickups.size(); ++i) {
            EXPECT_FALSE(pickups[i]) << "pickup " << i << " is still in the air";
            EXPECT_LT(lastDistance[i], 1.0f) << "pickup " << i << " ended away from the boss";
        }
        const bool cash = c.pickup == CoinPickupAsset;
        // Each case also checks that the other currency has not moved.
        EXPECT_EQ(Items().ItemCount(1) - coins, cash ? c.amount : 0);
        EXPECT_EQ(User().Diamond() - diamonds, cash ? 0 : c.amount);
    }
}

}  // namespace
}  // namespace test
