/*
 * Checks how a storage stacks goods, mirrors them in its building record and passes them on. The
 * first fixture calls the storage directly: goods enter through AddItem or ReceiveItem and leave
 * through OnCollected, and the tests then read positions, record, belt and worker. The second
 * fixture writes its own prefabs with colliders and lets physics steps report carriers and goods
 * that enter the trigger. Its tables and prefabs must be written before Boot, and its pools filled
 * before units are spawned. Cases that share one scene recycle their dock and carrier at the end,
 * so the next case starts clear.
 */
#include <gtest/gtest.h>

#include "world/actors/Porter.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "world/LineFixture.h"

namespace test {
namespace {

using namespace RKGame;

class GoodsStorageTest : public Line {
protected:
    GoodsStorage* MakeStorage(int capacity, std::shared_ptr<BuildingData> record) {
        auto* s = Make<GoodsStorage>(ids::Storage);
        // Capacity and area are set before Init because Init already rebuilds the goods counted in
        // the record: a saved count of 5 gives ItemCount 5 as soon as this helper returns.
        s->baseCapacity = capacity;
        s->restoreArea = {3, 2};
        s->Init(std::move(record), BuildingPoolTransform{});
        return s;
    }
    // Goods are kept in stacking order, so the last entry is the top one. The storage must hold at
    // least one item, as back() is undefined on an empty list.
    ResourceItem* Top(GoodsStorage& s) { return s.resourceItems.back().get(); }
};

// With an area of 3 by 2 a layer holds six goods. Columns advance by 1.05 in x, and the row at z
// 0.85 fills before the row at z 0. Index 5 is thus column 2 of the second row, (2.1, 0, 0), and
// index 6 returns to the first column one layer up, at y 0.55.
TEST_F(GoodsStorageTest, ItemsFillALayerFromTheBackThenStackOnTheItemsBelow) {
    auto* s = MakeStorage(40, BuildingData::Create(9, std::vector<int>{}, std::vector<int>{}));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(s->AddItem(*MakeGoods()));
    RunFrames(30);
    struct Case {
        int index;
        eng::Vector3 at;
    };
    for (const Case& c : {Case{0, {0, 0, 0.85f}}, Case{1, {1.05f, 0, 0.85f}}, Case{2, {2.1f, 0, 0.85f}},
                          Case{3, {0, 0, 0}}, Case{5, {2.1f, 0, 0}}, Case{6, {0, 0.55f, 0.85f}}}) {
        SCOPED_TRACE(c.index);
        const eng::Vector3 p = s->resourceItems[c.index]->transform()->localPosition();
        EXPECT_NEAR(p.x, c.at.x, 1e-4f);
        EXPECT_NEAR(p.y, c.at.y, 1e-4f);
        EXPECT_NEAR(p.z, c.at.z, 1e-4f);
        EXPECT_EQ(s->resourceItems[c.index]->indexInProducer, c.index);
    }
    // The record began with two empty lists, so storing has to create the entry itself. Seven
    // goods of item 5 share one entry with count 7 instead of adding seven entries.
    EXPECT_EQ(s->buildingData->resourceType(), std::vector<int>{5});
    EXPECT_EQ(s->buildingData->resourceCount(), std::vector<int>{7});
}

TEST_F(GoodsStorageTest, AFullStoragePausesItsLineUntilAnItemIsTaken) {
    auto* belt = Make<ConveyorBelt>(ids::Belt);
    auto* w = MakeStation(belt);
    auto* s = MakeStorage(2, BuildingData::Create(9, std::vector<int>{}, std::vector<int>{}));
    // This is the one call that hands the belt to the storage; the pausing checks below rest on
    // it.
    s->OnRelativeBuildingAdd(*belt);

    // Makes one item at the station, lets it reach the belt and delivers it by hand. It checks
    // with EXPECT and an early return because ASSERT macros need a function returning void, and
    // the null is cast so that both returns deduce the same type.
    auto makeAndDeliver = [&] {
        w->OnCuttingFinish();
        RunFrames(30);
        EXPECT_EQ(belt->itemsOnBelt.size(), 1u);
        auto* item = dynamic_cast<ResourceItem*>(belt->itemsOnBelt.back().get());
        EXPECT_NE(item, nullptr);
        if (!item) return static_cast<ResourceItem*>(nullptr);
        EXPECT_EQ(item->itemId(), 5);
        s->ReceiveItem(*item);
        EXPECT_TRUE(belt->itemsOnBelt.empty());
        return item;
    };
    makeAndDeliver();
    EXPECT_FALSE(belt->pausing());
    EXPECT_FALSE(s->fullIcon);
    makeAndDeliver();
    EXPECT_TRUE(belt->pausing());
    ASSERT_TRUE(s->fullIcon);
    // Held as a plain pointer so the icon can still be compared, and asked whether it is spawned,
    // after fullIcon has let go of it.
    TUnit* icon = s->fullIcon.get();
    EXPECT_EQ(w->CurWorkerState(), WorkerState::Idling);
    EXPECT_EQ(s->buildingData->resourceCount(), std::vector<int>{2});

    ResourceItem* extra = makeAndDeliver();  // arrives at a full storage: lost
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->recyled);
    EXPECT_EQ(s->ItemCount(), 2);
    EXPECT_EQ(s->fullIcon.get(), icon);  // one icon however often it is checked

    // Taking the top item drops the count from 2 to 1, below the capacity of 2. That one call must
    // update the record, resume the belt, wake the worker and remove the icon; no frames run in
    // between.
    ResourceItem* top = Top(*s);
    top->OnCollected();
    EXPECT_FALSE(top->IsInsideProducer());
    EXPECT_FALSE(top->GetComponent<eng::Collider>()->enabled());
    EXPECT_EQ(s->ItemCount(), 1);
    EXPECT_EQ(s->buildingData->resourceCount(), std::vector<int>{1});
    EXPECT_FALSE(belt->pausing());
    EXPECT_EQ(w->CurWorkerState(), WorkerState::Working);
    EXPECT_FALSE(s->fullIcon);
    EXPECT_FALSE(icon->IsSpawned());
}

TEST_F(GoodsStorageTest, ASavedCountAboveCapacityIsRestoredAndDropsByOne) {
    // Create takes the counts first and the item types second, so this is five goods of item 5
    // against a capacity of 3. Capacity limits new deliveries, not what a save restores.
    auto* s = MakeStorage(3, BuildingData::Create(9, std::vector<int>{5}, std::vector<int>{5}));
    EXPECT_EQ(s->ItemCount(), 5);
    EXPECT_TRUE(s->CheckFull());
    EXPECT_EQ(s->GetResourceItemsCount(), 5);
    Top(*s)->OnCollected();
    EXPECT_EQ(s->buildingData->resourceCount(), std::vector<int>{4});
    EXPECT_EQ(s->ItemCount(), 4);

    // A damaged or tampered count builds a bounded number of units and the record follows.
    auto* huge = MakeStorage(3, BuildingData::Create(11, std::vector<int>{2000000000}, std::vector<int>{5}));
    EXPECT_EQ(huge->ItemCount(), Producer::MaxRestoredItems);
    EXPECT_EQ(huge->buildingData->resourceCount(), std::vector<int>{Producer::MaxRestoredItems});

    // Cleared so that the message found below can only come from the storage with the unknown item
    // type.
    logs->Clear();
    auto* bad = MakeStorage(3, BuildingData::Create(10, std::vector<int>{1}, std::vector<int>{99}));
    EXPECT_EQ(bad->ItemCount(), 0);
    EXPECT_TRUE(logs->Contains("no item row 99"));
}

/// A carrier that takes goods until it holds `room` of them.
class ProbePorter : public Porter {
    ENG_TYPE(ProbePorter, Porter)

public:
    // Zero refuses every item, which gives a carrier that is full from the start.
    int room = 0;
    std::vector<SpawnRef<ResourceItem>> taken;
    bool AddItem(ResourceItem& item) override {
        if (static_cast<int>(taken.size()) >= room) return false;
        taken.emplace_back(&item);
        return true;
    }
};

// A storage with a trigger and carriers that walk in and out of it, moved by the physics steps.
class StorageCarrierTest : public Line {
protected:
    // Asset ids, equal to the numbers in the prefab file names below. Inside this fixture Porter
    // means this constant and hides the class of that name.
    static constexpr int Dock = 21040, Boss = 21041, Porter = 21042, Prop = 401;

    void SetUp() override {
        eng::RegisterType<ProbePorter>();
        World::SetUp();
        items.push_back("|5|widget|2|21020|7|1,0.5,0.8|-1");
        resources.Write("Prefabs/Goods#21020.prefab", R"({"name": "Goods", "components": [{"type": "ResourceItem"},
            {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody", "isKinematic": true}]})");
        resources.Write("Prefabs/Dock#21040.prefab",
                        R"({"name": "Dock", "components": [{"type": "GoodsStorage", "restoreArea": [2, 2]},
            {"type": "BoxCollider", "isTrigger": true, "size": [3, 1, 3]}]})");
        // Both carriers get the same components and differ only in file name and tag, so a
        // difference in how the storage treats them comes from those.
        for (auto [name, tag] : {std::pair{"Boss#21041", "Player"}, std::pair{"Porter#21042", "AIPorter"}})
            resources.Write(Cat({"Prefabs/", name, ".prefab"}),
                            Cat({R"({"name": "Carrier", "tag": ")", tag, R"(", "components": [
                {"type": "ProbePorter"}, {"type": "BoxCollider", "size": [1, 2, 1]}, {"type": "Rigidbody", "isKinematic": true}]})"}));
        resources.Write("Prefabs/Stack#401.prefab", R"({"name": "Stack", "components": [{"type": "TUnit"}]})");
        std::string extra = AssetRows({"Goods#21020", "Dock#21040", "Boss#21041", "Porter#21042", "Stack#401"});
        assetTable.insert(assetTable.find("</AssetTable>"), extra);
        Boot();
        auto* pools = PrefabPoolManager::Instance();
        for (int id : {Goods, Dock, Boss, Porter, Prop}) {
            // PoolKeys and PoolValues are parallel lists: a key and its pool must be pushed
            // together to share an index.
            pools->PoolKeys.push_back(id);
            PrefabPool pool;
            pool.Count = id == Goods ? 8 : 1;
            pools->PoolValues.push_back(std::move(pool));
        }
    }

    GoodsStorage* MakeDock(int stored) {
        auto* s = Make<GoodsStorage>(Dock);
        // An empty dock gets a record without entries, not an entry with count zero.
        s->Init(stored ? BuildingData::Create(9, std::vector<int>{stored}, std::vector<int>{5})
                       : BuildingData::Create(9, std::vector<int>{}, std::vector<int>{}),
                BuildingPoolTransform{});
        return s;
    }
    ProbePorter* MakeCarrier(int asset, int room, eng::Vector3 at = {0, 0, 0}) {
        auto* p = Make<ProbePorter>(asset, at);
        p->room = room;
        return p;
    }
    // A frame of 0.02 s is counted as one physics step.
    void Steps(int n) { RunFrames(n, 0.02f); }
    int LiveProps() const {
        int n = 0;
        for (const auto& u : GM().allElements())
            if (u && u->AssetId == Prop) ++n;
        return n;
    }
};

TEST_F(StorageCarrierTest, CarriersInsideTakeTheTopItemEachStepAndBeltGoodsGoStraightToThem) {
    MakeScene();
    GoodsStorage* s = MakeDock(3);
    std::vector<ResourceItem*> stored;
    for (auto& r : s->resourceItems) stored.push_back(r.get());
    ProbePorter* boss = MakeCarrier(Boss, 4);
    // The boss takes one item per step from the top: stored[2] on the second step, then the other
    // two within the next five. He ends with 3 of 4 places used.
    Steps(1);
    EXPECT_EQ(boss->taken.size(), 0u);  // the first step only sees it walk in
    Steps(1);
    ASSERT_EQ(boss->taken.size(), 1u);
    EXPECT_EQ(boss->taken[0].get(), stored[2]);
    Steps(5);
    ASSERT_EQ(boss->taken.size(), 3u);
    EXPECT_EQ(boss->taken[2].get(), stored[0]);
    EXPECT_EQ(s->ItemCount(), 0);
    EXPECT_EQ(s->buildingData->resourceCount(), std::vector<int>{0});
    for (auto& t : boss->taken) EXPECT_FALSE(t->IsInsideProducer());

    // Goods off the belt: the carrier inside takes one while it has room, then the storage keeps them.
    ResourceItem* first = MakeGoods({20, 0, 0});
    s->ReceiveItem(*first);
    EXPECT_EQ(boss->taken.size(), 4u);
    EXPECT_EQ(s->ItemCount(), 0);
    ResourceItem* second = MakeGoods({20, 0, 0});
    s->ReceiveItem(*second);
    EXPECT_EQ(s->ItemCount(), 1);
    EXPECT_TRUE(second->IsInsideProducer());
    EXPECT_EQ(s->buildingData->resourceCount(), std::vector<int>{1});

    // A carrier recycled while inside is forgotten.
    boss->room = 10;
    boss->DoRecycle();
    EXPECT_TRUE(s->portersInside.empty());
    ResourceItem* third = MakeGoods({20, 0, 0});
    s->ReceiveItem(*third);
    EXPECT_EQ(s->ItemCount(), 2);

    // Money rolling into the storage stays money; goods rolling in are stored.
    ResourceItem* coin = MakeGoods({0, 0, 0}, ItemProxy::kCoinId);
    ResourceItem* goods = MakeGoods({0, 0, 0});
    Steps(2);
    EXPECT_FALSE(coin->IsInsideProducer());
    EXPECT_TRUE(goods->IsInsideProducer());
    EXPECT_EQ(s->ItemCount(), 3);
}

TEST_F(StorageCarrierTest, AFullBossOnALaterFloorIsOfferedOneEndlessStack) {
    struct Case {
        int level;
        int carrier;
        int props;
    };
    // The case that expects a prop comes last, because LiveProps counts through the whole scene
    // and would also see one left by an earlier case.
    for (const Case& c : {Case{1, Boss, 0}, Case{2, Porter, 0}, Case{2, Boss, 1}}) {
        SCOPED_TRACE(c.level * 100000 + c.carrier);
        ProxyManager::UserProxy()->SetLevel(c.level);
        // The level is set before the scene is first built; later cases reuse that scene and
        // change only the player's level.
        if (!GameManager::Instance()) MakeScene();
        GoodsStorage* s = MakeDock(2);
        ProbePorter* full = MakeCarrier(c.carrier, 0, {40, 0, 40});
        s->transform()->set_position({40, 0, 40});
        logs->Clear();
        // Ten steps with a full carrier inside must still give a single offer, not one per step.
        Steps(10);
        EXPECT_EQ(LiveProps(), c.props);
        EXPECT_EQ(Tracked("unlimited_capacity_show").size(), static_cast<size_t>(c.props));
        EXPECT_EQ(s->ItemCount(), 2);
        full->DoRecycle();
        s->DoRecycle();
        Steps(1);
    }
}

TEST_F(StorageCarrierTest, TheBossStayingASecondAmongGoodsAsksForOneInterstitial) {
    MakeScene();
    struct Case {
        int stored;
        float stay;
        bool asked, cancelled;
    };
    // With no goods the wait never begins. With two, 0.5 s (25 steps) begins it and leaving
    // cancels it, while 1.2 s (60 steps) reaches the ad, so leaving afterwards cancels nothing.
    // The boss has room 0, so the goods stay in the dock throughout.
    for (const Case& c : {Case{0, 1.2f, false, false}, Case{2, 0.5f, false, true}, Case{2, 1.2f, true, false}}) {
        SCOPED_TRACE(c.stored * 10 + c.stay);
        GoodsStorage* s = MakeDock(c.stored);
        ProbePorter* boss = MakeCarrier(Boss, 0);
        logs->Clear();
        Steps(static_cast<int>(c.stay / 0.02f));
        boss->transform()->set_position({30, 0, 30});
        Steps(2);
        EXPECT_EQ(logs->Contains("DravoTuCache GoodsStorage begin delay show interstitial ad"), c.stored > 0);
        EXPECT_EQ(logs->Contains("DravoTuCache GoodsStorage do show interstitial ad"), c.asked);
        EXPECT_EQ(logs->Contains("DravoTuCache GoodsStorage player exit,so stop ad play coroutine"), c.cancelled);
        boss->DoRecycle();
        s->DoRecycle();
        Steps(1);
    }
}

}  // namespace
}  // namespace test
