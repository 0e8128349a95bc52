// An AI porter's stack: gear and other goods never mix, slots without gaps or on two cart columns,
// and the inventory record is left alone.
#include <gtest/gtest.h>

#include "BossFixture.h"
#include "world/actors/AICarryItemHelper.h"
#include "engine/Transform.h"

namespace RKGame {
namespace {

// Item ids: gear counts as CarItem for the helper, while shirt and cloth share OtherItem.
constexpr int kShirt = 2, kCloth = 3, kGear = 4;

class AICarryStackTest : public test::BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        BootBoss();
        auto* go = eng::GameObject::Create("Porter");
        go->transform()->set_position({20, 0, 20});
        helper = go->AddComponent<AICarryItemHelper>();
        helper->liftPoint = eng::GameObject::Create("Lift", go->transform())->transform();
        helper->liftPoint->set_localPosition({0, 1, 0});
        helper->Init();
    }
    // Offers a new item and checks the answer. A refused item still belongs to the test, so it is
    // recycled here and null is returned.
    ResourceItem* Add(int itemId, bool expected) {
        ResourceItem* item = MakeItem(itemId, {22, 0, 20});
        EXPECT_EQ(helper->AddItem(*item, false), expected) << itemId;
        if (!expected) item->DoRecycle();
        return expected ? item : nullptr;
    }
    AICarryItemHelper* helper = nullptr;
};

TEST_F(AICarryStackTest, GearAndOtherGoodsNeverShareAStack) {
    // The baseline for the inventory record, compared again after adding gear and after taking it
    // off.
    const int recorded = Items().ItemCount(kGear);
    ResourceItem* gear = Add(kGear, true);
    EXPECT_EQ(helper->carryType(), AICarryItemHelper::CarryType::CarItem);
    Add(kShirt, false);
    Add(kGear, true);
    RunFrames(10, kDt);
    EXPECT_TRUE(gear->inPlace);
    EXPECT_EQ(Items().ItemCount(kGear), recorded);

    // Two gears were accepted and the shirt between them was refused, so two takes empty the
    // stack.
    for (int i = 0; i < 2; ++i) {
        AdvanceClock(1000);
        ASSERT_NE(helper->ReduceStackItem(ItemCollectType::Gear), nullptr);
    }
    EXPECT_EQ(Items().ItemCount(kGear), recorded);
    Add(kShirt, false);  // empty, but still a gear stack
    // Emptying the stack does not release its kind; this call does, and the next accepted item
    // sets the new one.
    helper->ClearCarryType();
    Add(kShirt, true);
    EXPECT_EQ(helper->carryType(), AICarryItemHelper::CarryType::OtherItem);
    Add(kCloth, true);
    Add(kGear, false);
}

TEST_F(AICarryStackTest, SlotsStackWithoutGapsOrOnTwoCartColumns) {
    // Five items fill indices 0 to 4, the highest index in the table below.
    for (int id : {kShirt, kCloth, kShirt, kCloth, kShirt}) Add(id, true);
    RunFrames(10, kDt);
    const float h = Row(kShirt).ItemSize().y;  // every row of the fixture is as tall
    struct Case {
        int cart, index;
        eng::Vector3 slot;
    };
    // Without a cart the height is index times h. With one, two items share a layer: the height is
    // index / 2 times h, less 0.75, and z is 1.6 for even and 0.75 for odd indices. Index 3 is in
    // layer 1, at h - 0.75 and z 0.75.
    const Case cases[] = {
        {0, 0, {0, 0, 0}},
        {0, 1, {0, h, 0}},
        {0, 4, {0, 4 * h, 0}},
        {1, 0, {0, -0.75f, 1.6f}},
        {1, 1, {0, -0.75f, 0.75f}},
        {1, 2, {0, h - 0.75f, 1.6f}},
        {1, 3, {0, h - 0.75f, 0.75f}},
        {1, 4, {0, 2 * h - 0.75f, 1.6f}},
    };
    for (const Case& c : cases) {
        // The slot is worked out from the current level at the time of the call, so one stack can
        // be checked under both layouts.
        helper->pushCartLevel = c.cart;
        const eng::Vector3 p = helper->GetResourceItemPosition(c.index);
        EXPECT_NEAR((p - c.slot).magnitude(), 0, 1e-5) << c.cart << "/" << c.index;
    }
    helper->pushCartLevel = 1;
    // Moves the items already on the stack to the slots of the cart layout; the fourth must land
    // where the table puts index 3.
    helper->ReFreshAllResPos();
    auto items = helper->resourceItems();
    EXPECT_NEAR((items[3]->transform()->localPosition() - eng::Vector3{0, h - 0.75f, 0.75f}).magnitude(), 0, 1e-5);
}

}  // namespace
}  // namespace RKGame
