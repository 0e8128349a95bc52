#include <gtest/gtest.h>

#include "world/LineFixture.h"

namespace test {
namespace {

using namespace RKGame;

class GoodsStorageTest : public Line {
protected:
    GoodsStorage* MakeStorage(int capacity, std::shared_ptr<BuildingData> record) {
        auto* s = Make<GoodsStorage>(ids::Storage);
        s->baseCapacity = capacity;
        s->restoreArea = {3, 2};
        s->Init(std::move(record), BuildingPoolTransform{});
        return s;
    }
    ResourceItem* Top(GoodsStorage& s) { return s.resourceItems.back().get(); }
};

TEST_F(GoodsStorageTest, ItemsFillALayerFromTheBackThenStackOnTheItemsBelow) {
    auto* s = MakeStorage(40, BuildingData::Create(9, std::vector<int>{}, std::vector<int>{}));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(s->AddItem(*MakeGoods()));
    RunFrames(30);
    struct Case {
        int index;
        eng::Vector3 at;
    };
    for (const Case& c : {Case{0, {0, 0, 0.85f}}, Case{1, {1.05f, 0, 0.85f}}, Case{2, {2.1f, 0, 0.85f}}, Case{3, {0, 0, 0}},
                          Case{5, {2.1f, 0, 0}}, Case{6, {0, 0.55f, 0.85f}}}) {
        SCOPED_TRACE(c.index);
        const eng::Vector3 p = s->resourceItems[c.index]->transform()->localPosition();
        EXPECT_NEAR(p.x, c.at.x, 1e-4f);
        EXPECT_NEAR(p.y, c.at.y, 1e-4f);
        EXPECT_NEAR(p.z, c.at.z, 1e-4f);
        EXPECT_EQ(s->resourceItems[c.index]->indexInProducer, c.index);
    }
    EXPECT_EQ(s->buildingData->resourceType, std::vector<int>{5});
    EXPECT_EQ(s->buildingData->resourceCount, std::vector<int>{7});
}

TEST_F(GoodsStorageTest, AFullStoragePausesItsLineUntilAnItemIsTaken) {
    auto* belt = Make<ConveyorBelt>(ids::Belt);
    auto* w = MakeStation(belt);
    auto* s = MakeStorage(2, BuildingData::Create(9, std::vector<int>{}, std::vector<int>{}));
    s->OnRelativeBuildingAdd(*belt);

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
    TUnit* icon = s->fullIcon.get();
    EXPECT_EQ(w->CurWorkerState(), WorkerState::Idling);
    EXPECT_EQ(s->buildingData->resourceCount, std::vector<int>{2});

    ResourceItem* extra = makeAndDeliver();  // arrives at a full storage: lost
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->recyled);
    EXPECT_EQ(s->ItemCount(), 2);
    EXPECT_EQ(s->fullIcon.get(), icon);  // one icon however often it is checked

    ResourceItem* top = Top(*s);
    top->OnCollected();
    EXPECT_FALSE(top->IsInsideProducer());
    EXPECT_FALSE(top->GetComponent<eng::Collider>()->enabled());
    EXPECT_EQ(s->ItemCount(), 1);
    EXPECT_EQ(s->buildingData->resourceCount, std::vector<int>{1});
    EXPECT_FALSE(belt->pausing());
    EXPECT_EQ(w->CurWorkerState(), WorkerState::Working);
    EXPECT_FALSE(s->fullIcon);
    EXPECT_FALSE(icon->IsSpawned());
}

TEST_F(GoodsStorageTest, ASavedCountAboveCapacityIsRestoredAndDropsByOne) {
    auto* s = MakeStorage(3, BuildingData::Create(9, std::vector<int>{5}, std::vector<int>{5}));
    EXPECT_EQ(s->ItemCount(), 5);
    EXPECT_TRUE(s->CheckFull());
    EXPECT_EQ(s->GetResourceItemsCount(), 5);
    Top(*s)->OnCollected();
    EXPECT_EQ(s->buildingData->resourceCount, std::vector<int>{4});
    EXPECT_EQ(s->ItemCount(), 4);

    logs->Clear();
    auto* bad = MakeStorage(3, BuildingData::Create(10, std::vector<int>{1}, std::vector<int>{99}));
    EXPECT_EQ(bad->ItemCount(), 0);
    EXPECT_TRUE(logs->Contains("no item row 99"));
}

}  // namespace
}  // namespace test
