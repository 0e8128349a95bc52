/*
 * Loads the packaged prefabs and tables and checks that they fit the code that uses them. Each
 * prefab is parsed from its file, must log no new error, and is then handed to a check that looks
 * for its components and their wired references. One pad is also instantiated and given a price,
 * to show that a packaged template works as a live object. The second test compares the item table
 * with the sprite names in the interface atlas.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/Json.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "shell/PoolPrefabBase.h"
#include "world/AiPorterPlatform.h"
#include "world/EffectBase.h"
#include "support/Packaged.h"
#include "world/PadFixture.h"

namespace test {
namespace {

using namespace RKGame;

// The packaged templates of the pads, the bubble, the notice and the pad effect load whole and wired.
class PadAssetsTest : public Pads {};

TEST_F(PadAssetsTest, ThePackagedTemplatesLoadWithTheirPartsWired) {
    StartFloor();
    // The notice's rounded backdrop comes from the interface atlas.
    for (const char* f : {"SpriteAtlas/Interface#40030.spriteatlas", "SpriteAtlas/Interface#40030.png"})
        resources.Write(f, PackagedResource(f));
    // Each check gets the root of the parsed template itself, not a copy of it.
    struct Case {
        const char* file;
        std::function<void(eng::GameObject&)> check;
    };
    // Shared by the plain pad and both guide pads. An ASSERT in here ends only this lambda, so the
    // guide checks go on and assert their own component before they use it.
    auto coinPad = [](eng::GameObject& go) {
        auto* pad = go.GetComponent<PriceFloor>();
        ASSERT_NE(pad, nullptr);
        EXPECT_NE(pad->countUI.get(), nullptr);
        EXPECT_NE(pad->placePoint.get(), nullptr);
        // The argument true includes inactive children, so an area that starts switched off is
        // found as well.
        EXPECT_NE(go.GetComponentInChildren<BubbleShowArea>(true), nullptr);
        auto* own = go.GetComponent<eng::Collider>();
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->isTrigger());
    };
    const Case cases[] = {
        {"World/Pads/PriceFloor#30201.prefab", coinPad},
        {"World/Pads/PriceFloorGuide#30202.prefab",
         [&](eng::GameObject& go) {
             coinPad(go);
             ASSERT_NE(go.GetComponent<PriceFloorGuide>(), nullptr);
             EXPECT_GE(go.GetComponent<PriceFloorGuide>()->guideIndex, 0);
         }},
        {"World/Pads/PriceFloorGuide2#30203.prefab",
         [&](eng::GameObject& go) {
             coinPad(go);
             ASSERT_NE(go.GetComponent<PriceFloorGuide2>(), nullptr);
             EXPECT_GE(go.GetComponent<PriceFloorGuide2>()->guideIndex, 0);
         }},
        {"World/Pads/AdPriceFloor#30204.prefab",
         [](eng::GameObject& go) {
             auto* pad = go.GetComponent<AdPriceFloor>();
             ASSERT_NE(pad, nullptr);
             EXPECT_NE(pad->ring.get(), nullptr);
             EXPECT_FALSE(pad->placement.empty());
         }},
        {"World/BuildingRenderBubble#10502.prefab",
         [](eng::GameObject& go) { EXPECT_NE(go.GetComponent<BuildingRenderBubble>(), nullptr); }},
        {"UI/ComingSoon#10503.prefab",
         [](eng::GameObject& go) {
             EXPECT_NE(go.GetComponent<ComingSoonUI>(), nullptr);
             EXPECT_NE(go.GetComponent<eng::CanvasGroup>(), nullptr);
         }},
        {"World/Porters/AiPorterPlatform#20020.prefab",
         [](eng::GameObject& go) {
             // The porter's coin pad shows what is left to pay, like the floor's pads.
             auto* pad = go.GetComponentInChildren<AiPorterPlatformPriceFloor>(true);
             ASSERT_NE(pad, nullptr);
             ASSERT_NE(pad->countUI.get(), nullptr);
             ASSERT_NE(pad->countUI->text.get(), nullptr);
             // The label shows the price less what has been paid: 1200 - 300 = 900. Amounts below
             // a thousand are written out in full.
             pad->InitPlatformPriceFloor(1, {}, 1200, 300);
             EXPECT_EQ(pad->countUI->shown(), "900");
         }},
        {"World/Effects/PadCoinEffect#12002.prefab",
         [](eng::GameObject& go) { EXPECT_NE(go.GetComponent<EffectBase>(), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A missing file does not throw here; it leaves the text empty, and the check on the text
        // below catches that.
        std::ifstream in(std::filesystem::path(TW_RESOURCES_DIR) / "Resources/Prefabs" / c.file);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty());
        // The log may already hold errors from starting the floor, so the count is taken before
        // parsing and only a rise counts against the prefab.
        const int errors = logs->Count(eng::LogType::Error);
        auto prefab = eng::PrefabLoader::ParsePrefab(text.str(), c.file);
        ASSERT_TRUE(prefab && prefab->root());
        EXPECT_EQ(logs->Count(eng::LogType::Error), errors);
        c.check(*prefab->root());
    }

    // The packaged pad pays like any other.
    std::ifstream in(std::filesystem::path(TW_RESOURCES_DIR) / "Resources/Prefabs/World/Pads/PriceFloor#30201.prefab");
    std::stringstream text;
    text << in.rdbuf();
    auto prefab = eng::PrefabLoader::ParsePrefab(text.str(), "PriceFloor#30201.prefab");
    ASSERT_TRUE(prefab && prefab->root());
    // The parsed prefab stays a template. The copy is activated before Init, as a pad in play
    // would be.
    eng::GameObject* copy = eng::Instantiate(*prefab->root());
    copy->SetActive(true);
    auto* pad = copy->GetComponent<PriceFloor>();
    PriceFloorPoolTransform record;
    record.Price = 1500;
    pad->Init(record, UnlockBuildingData::Create(7));
    // From a thousand on the label shortens the amount: 1500 becomes 1.5k.
    EXPECT_EQ(pad->countUI->shown(), "1.5k");
    EXPECT_NEAR(pad->countUI->transform()->localScale().x, 0.8f, 1e-5f);
    // The label lies flat, face up, its lines along the camera's right.
    const eng::Quaternion want = eng::Quaternion::Euler(90, 0, 0);
    // Two directions at right angles fix a rotation completely. Comparing turned vectors also
    // avoids the sign of a quaternion, where q and -q mean the same rotation but differ in every
    // component.
    for (eng::Vector3 v : {eng::Vector3::forward(), eng::Vector3::up()}) {
        const eng::Vector3 got = pad->countUI->transform()->rotation() * v, expected = want * v;
        EXPECT_NEAR(got.x, expected.x, 1e-4f);
        EXPECT_NEAR(got.y, expected.y, 1e-4f);
        EXPECT_NEAR(got.z, expected.z, 1e-4f);
    }
}

TEST_F(PadAssetsTest, EveryItemOfTheItemTableHasAnIconInTheInterfaceAtlas) {
    const eng::Json atlas = eng::Json::parse(PackagedResource("SpriteAtlas/Interface#40030.spriteatlas"));
    std::set<std::string> sprites;
    // Collected into a set first, so each item needs one lookup by name and the order of the
    // sprites does not matter.
    for (const eng::Json& sprite : atlas.at("sprites")) sprites.insert(sprite.at("name").get<std::string>());
    std::istringstream table(PackagedResource("DataTables/Item.txt"));
    int items = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.size() < 2 || line[0] != '|') continue;  // comments and the header
        // Takes the text between the first two bars: in "|12|..." the second bar is at 3, so two
        // characters from position 1 give "12", and the sprite must be called item_12.
        const std::string id = line.substr(1, line.find('|', 1) - 1);
        EXPECT_TRUE(sprites.count("item_" + id)) << "item " << id << " has no icon";
        ++items;
    }
    // Without this an empty or unreadable table would pass, because the loop would have checked
    // nothing.
    EXPECT_GT(items, 10);
}

}  // namespace
}  // namespace test
