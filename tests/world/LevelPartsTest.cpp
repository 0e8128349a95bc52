#include <gtest/gtest.h>

#include "world/CameraSetting.h"
#include "world/LevelColorMgr.h"
#include "world/PlayerBuffHelper.h"
#include "world/WorldFixture.h"

namespace test {
namespace {

using namespace RKGame;

class LevelPartsTest : public World {};

TEST_F(LevelPartsTest, BuffsMultiplySpeedAndCashAndAddCarry) {
    transportation.push_back("|4|1|50|0,1|120|8|short|20101");  // a value missing for the second type
    Boot();
    auto* helper = eng::GameObject::Create("Buffs")->AddComponent<PlayerBuffHelper>();
    struct Case {
        int vehicle, skin;
        float speed, cash;
        int capacity;
    };
    for (const Case& c : {Case{0, 0, 1.0f, 1.0f, 20}, Case{1, 0, 1.2f, 1.0f, 25}, Case{1, 1, 1.8f, 1.0f, 28},
                          Case{2, 0, 1.0f, 1.0f, 20}, Case{3, 1, 1.5f, 1.3f, 23}, Case{4, 0, 1.2f, 1.0f, 20},
                          Case{9, 0, 1.0f, 1.0f, 20}}) {
        SCOPED_TRACE(c.vehicle * 10 + c.skin);
        User().UseTransportation(c.vehicle);
        User().UseSkin(c.skin);
        helper->Init();
        EXPECT_NEAR(helper->GetBuffValue(PlayerBuffType::Speed), c.speed, 1e-5f);
        EXPECT_NEAR(helper->GetBuffValue(PlayerBuffType::Cash), c.cash, 1e-5f);
        EXPECT_EQ(helper->CarryCapacity(), c.capacity);
    }
    EXPECT_TRUE(logs->Contains("vehicle 4 has fewer buff values than buff types"));
    EXPECT_EQ(PlayerBuffHelper::GetBuffValueType(PlayerBuffType::Speed), 1.0f);  // no level driver
}

TEST_F(LevelPartsTest, ColoursFollowTheLevelAndFallBackToGrey) {
    Boot();
    auto* table = Get<gf::DataTableComponent>()->GetDataTable<DRLevelColorConfig>();
    ASSERT_TRUE(table->AddDataRow(std::string_view("|2|#FF0000|#0f0|#0000FF80|nonsense")));
    User().SetLevel(2);
    auto& colours = LevelColorMgr::Instance();
    struct Case {
        int type;
        eng::Color colour;
    };
    for (const Case& c : {Case{0, {1, 0, 0, 1}}, Case{1, {0, 1, 0, 1}}, Case{2, {0, 0, 1, 128.0f / 255}},
                          Case{3, eng::Color::gray()}, Case{7, eng::Color::gray()}}) {
        SCOPED_TRACE(c.type);
        const eng::Color got = colours.GetColor(static_cast<LevelColorType>(c.type));
        EXPECT_NEAR(got.r, c.colour.r, 1e-4f);
        EXPECT_NEAR(got.g, c.colour.g, 1e-4f);
        EXPECT_NEAR(got.b, c.colour.b, 1e-4f);
        EXPECT_NEAR(got.a, c.colour.a, 1e-4f);
    }
    User().SetLevel(3);  // no row
    EXPECT_NEAR(colours.GetColor(LevelColorType::SettlementCar).r, 0.5f, 1e-4f);
    for (const char* bad : {"", "#12", "#GGGGGG", "#1234567"}) EXPECT_FALSE(LevelColorMgr::ParseHtmlColor(bad)) << bad;
}

TEST_F(LevelPartsTest, AFloorAreaOpensOnlyOnceItsBuildingsStand) {
    Boot();
    ASSERT_NE(MakeScene(), nullptr);
    GM().ClearRes();
    auto* area = dynamic_cast<RKGame::Floor*>(Creator().CreateBuilding(BuildingData::Create(4), nullptr, true, false));
    auto* lonely = dynamic_cast<RKGame::Floor*>(Creator().CreateBuilding(BuildingData::Create(6), nullptr, true, false));
    ASSERT_TRUE(area && lonely);
    EXPECT_TRUE(area->airWall->activeSelf());
    Creator().CreateBuilding(BuildingData::Create(1), nullptr, true, false);
    EXPECT_FALSE(area->airWall->activeSelf());
    EXPECT_TRUE(lonely->airWall->activeSelf());  // related to nothing: stays closed
    area->DoRecycle();
    EXPECT_TRUE(area->airWall->activeSelf());
}

TEST_F(LevelPartsTest, WorldLabelsTiltTowardTheCamera) {
    Boot();
    auto* go = eng::GameObject::Create("Label");
    go->transform()->set_eulerAngles({0, 45, 0});
    auto* look = go->AddComponent<LookAtCamera>();
    RunFrames(1);
    EXPECT_NEAR(go->transform()->eulerAngles().x, 38.8f, 1e-3f);
    EXPECT_NEAR(go->transform()->eulerAngles().y, 0.0f, 1e-3f);
    go->transform()->set_eulerAngles({0, 0, 0});
    look->Refresh();
    EXPECT_NEAR(go->transform()->eulerAngles().x, 38.8f, 1e-3f);
}

}  // namespace
}  // namespace test
