/*
 * Checks small parts of a level: the player's buffs, the level's colours, floor areas, and labels
 * that turn to the camera and stay inside its view. Each test boots the world fixture, then makes
 * its part by hand and drives it with direct calls such as Init, Refresh or Place rather than
 * through play. The buff test adds its extra vehicle row before booting, the colour test adds its
 * row to the live table afterwards. The last test turns to the packaged prefab, table and
 * dictionaries, and holds the real names against the real spacing of the porters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/PrefabLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "support/Packaged.h"
#include "world/AiPorterPlatform.h"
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
        // Speed and cash are products, capacity is a sum. Vehicle 1 alone gives speed 1.2 and
        // capacity 25; skin 1 brings a factor of 1.5 and 3 more places, so together they give 1.2
        // * 1.5 = 1.8 and 20 + 5 + 3 = 28. Vehicle 9 changes nothing and leaves the base values.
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
        // One helper serves all the cases, so Init has to start again from the base values. If it
        // built on the last result, vehicle 2 would still carry the 1.8 of the case before it.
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
    // The row covers the accepted forms: six digits, three digits with each one doubled, and eight
    // digits whose last pair is alpha, here 0x80 = 128, so 128 / 255. The fourth cell cannot be
    // parsed and type 7 has no cell; both come out grey.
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
    // A wrong count of digits or a digit outside hex yields an empty result, which lets GetColor
    // tell a bad cell from a real colour.
    for (const char* bad : {"", "#12", "#GGGGGG", "#1234567"}) EXPECT_FALSE(LevelColorMgr::ParseHtmlColor(bad)) << bad;
}

TEST_F(LevelPartsTest, AFloorAreaOpensOnlyOnceItsBuildingsStand) {
    Boot();
    ASSERT_NE(MakeScene(), nullptr);
    GM().ClearRes();
    // Area 4 waits for building 1, so its air wall stands until that building is created below.
    auto* area = dynamic_cast<RKGame::Floor*>(Creator().CreateBuilding(BuildingData::Create(4), nullptr, true, false));
    auto* lonely =
        dynamic_cast<RKGame::Floor*>(Creator().CreateBuilding(BuildingData::Create(6), nullptr, true, false));
    ASSERT_TRUE(area && lonely);
    EXPECT_TRUE(area->airWall->activeSelf());
    Creator().CreateBuilding(BuildingData::Create(1), nullptr, true, false);
    EXPECT_FALSE(area->airWall->activeSelf());
    EXPECT_TRUE(lonely->airWall->activeSelf());  // related to nothing: stays closed
    // Recycling puts the wall back up, so an area taken from the pool again starts closed.
    area->DoRecycle();
    EXPECT_TRUE(area->airWall->activeSelf());
}

TEST_F(LevelPartsTest, WorldLabelsTiltTowardTheCamera) {
    Boot();
    auto* go = eng::GameObject::Create("Label");
    go->transform()->set_eulerAngles({0, 45, 0});
    auto* look = go->AddComponent<LookAtCamera>();
    // One frame lets the component turn the label by itself. The yaw of 45 must be gone
    // afterwards: the label's rotation is replaced, not added to.
    RunFrames(1);
    EXPECT_NEAR(go->transform()->eulerAngles().x, 38.8f, 1e-3f);
    EXPECT_NEAR(go->transform()->eulerAngles().y, 0.0f, 1e-3f);
    go->transform()->set_eulerAngles({0, 0, 0});
    // Refresh gives the same tilt at once, without a frame in between.
    look->Refresh();
    EXPECT_NEAR(go->transform()->eulerAngles().x, 38.8f, 1e-3f);
}

TEST_F(LevelPartsTest, ANameNearTheViewsEdgeStaysWhollyInViewOrWaitsOutOfIt) {
    Boot();
    auto* eye = eng::GameObject::Create("Eye");
    eye->transform()->set_position({0, 31, -19.7f});
    eye->transform()->set_eulerAngles({46, 0, 0});
    auto* camera = eye->AddComponent<eng::Camera>();
    camera->fieldOfView = 50;
    // At z = 14 and height 2.4 the name lies about 44 units deep along the view, so half the
    // view's width there is 44 * tan(25°) * 0.45, about 9.2. Changing the camera's place, angle or
    // aspect moves the edges that the cases below rely on.
    camera->set_aspect(540.0f / 1200.0f);
    auto* root = eng::GameObject::Create("Platform");
    auto* go = eng::GameObject::Create("Name");
    go->transform()->SetParent(root->transform(), false);
    go->transform()->set_localPosition({0, 2.4f, 0});
    auto* text = go->AddComponent<eng::TextLabel3D>();
    text->text = "Носильщик 1";
    text->characterSize = 0.45f;
    auto* keep = go->AddComponent<LabelInView>();
    const float width = LabelInView::TextWidth(*text);
    ASSERT_GT(width, 1.0f);
    // Gives the viewport x of both ends of the text, where 0 is the left edge of the view and 1
    // the right. The text is taken as centred on its object.
    auto ends = [&] {
        const eng::Vector3 at = go->transform()->position(), half = go->transform()->right() * (width / 2);
        return std::pair(camera->WorldToViewportPoint(at - half).x, camera->WorldToViewportPoint(at + half).x);
    };
    struct Case {
        // A name whose middle is in view but whose end sticks out slides inward, as at 8.5. At 9.8
        // the middle itself is past the edge, so the name is hidden and stays at home.
        float x;
        bool shown, slides;
    };
    // The view's edges lie near x = -9.2 and x = 9.2 at z = 14.
    for (const Case& c : {Case{0, true, false}, Case{-8.5f, true, true}, Case{8.5f, true, true},
                          Case{-9.8f, false, false}, Case{16, false, false}}) {
        SCOPED_TRACE(c.x);
        root->transform()->set_position({c.x, 0, 14});
        // The same label goes through all the cases, so Place must work from its home over the
        // platform, not from where the last slide left it.
        keep->Place(*camera);
        const eng::Vector3 home = root->transform()->position() + eng::Vector3{0, 2.4f, 0};
        EXPECT_EQ(text->enabled(), c.shown);
        EXPECT_EQ(eng::Vector3::Distance(go->transform()->position(), home) > 0.01f, c.slides);
        if (c.shown) {
            const auto [left, right] = ends();
            EXPECT_GE(left, keep->margin - 1e-3f);
            EXPECT_LE(right, 1 - keep->margin + 1e-3f);
            EXPECT_LE(eng::Vector3::Distance(go->transform()->position(), home), width / 2 + 1e-3f);
        }
    }
    // Once the view moves on, it goes back to its place over the platform.
    root->transform()->set_position({-8.5f, 0, 14});
    keep->Place(*camera);
    eye->transform()->set_position({-8.5f, 31, -19.7f});
    keep->Place(*camera);
    EXPECT_LT(eng::Vector3::Distance(go->transform()->localPosition(), {0, 2.4f, 0}), 1e-4f);
}

TEST_F(LevelPartsTest, PorterNamesFitTheirPlatformsInEveryLanguage) {
    Boot();
    auto prefab = eng::PrefabLoader::ParsePrefab(
        PackagedResource("Prefabs/World/Porters/AiPorterPlatform#20020.prefab"), "AiPorterPlatform");
    ASSERT_TRUE(prefab && prefab->root());
    auto* platform = prefab->root()->GetComponent<AiPorterPlatform>();
    ASSERT_NE(platform, nullptr);
    ASSERT_TRUE(platform->nameLabel1 && platform->nameLabel2);
    // Neighbouring porters stand this far apart on every floor.
    float spacing = 1e9f;
    // Porter x positions grouped by the table's third cell, so that gaps are measured within one
    // floor.
    std::map<std::string, std::vector<float>> rows;
    std::istringstream table(PackagedResource("DataTables/RecruitmentConfig.txt"));
    for (std::string line; std::getline(table, line);) {
        std::vector<std::string> cols;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '|');) cols.push_back(cell);
        if (line.empty() || line[0] == '#' || cols.size() < 9) continue;
        rows[cols[2]].push_back(std::stof(cols[7]));
    }
    for (auto& [floor, xs] : rows) {
        // Once sorted, the smallest gap is between neighbours: 6, 0, 2.5 becomes 0, 2.5, 6 and
        // gives 2.5.
        std::sort(xs.begin(), xs.end());
        for (size_t i = 1; i < xs.size(); ++i) spacing = std::min(spacing, xs[i] - xs[i - 1]);
    }
    // If no floor had two porters, spacing would keep its huge start value and the width check
    // below would pass for any name.
    ASSERT_LT(spacing, 1e8f);
    int languages = 0;
    for (const auto& file :
         std::filesystem::directory_iterator(std::filesystem::path(TW_RESOURCES_DIR) / "Resources/Localization")) {
        std::istringstream dictionary(PackagedResource("Localization/" + file.path().filename().string()));
        for (std::string line; std::getline(dictionary, line);) {
            if (line.rfind("119|", 0) != 0) continue;
            std::string name = line.substr(4);
            // The placeholder has to be there: without it find returns npos and replace throws,
            // which fails the test.
            name.replace(name.find("{0}"), 3, "3");
            SCOPED_TRACE(name);
            ++languages;
            platform->nameLabel1->text = platform->nameLabel2->text = name;
            // The raised name may slide half its width toward the next porter's near the view's edge.
            EXPECT_LE(LabelInView::TextWidth(*platform->nameLabel1) * 1.5f, spacing);
            EXPECT_LE(LabelInView::TextWidth(*platform->nameLabel2), 2.3f) << "the name on the platform's tile";
        }
    }
    // Guards against a pass in which hardly any dictionary had the line.
    EXPECT_GE(languages, 10);
}

}  // namespace
}  // namespace test
