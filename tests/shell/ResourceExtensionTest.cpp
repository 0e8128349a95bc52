/*
 * Checks loading by numeric asset id, from the table row to the finished asset. ResourceExtension
 * looks the id up, builds a path from the row and passes it to the resource component that
 * GameEntry holds. SpriteAtlasManager builds on the same lookup and keeps the atlases it has
 * loaded. The last test covers AssetUtility, whose paths come from names alone and need no
 * fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "ShellServices.h"
#include "framework/Framework.h"
#include "framework/ResourceComponent.h"
#include "shell/AssetTable.h"
#include "shell/AssetTableXMLProvider.h"
#include "shell/AssetUtility.h"
#include "shell/AtlasID.h"
#include "shell/GameEntry.h"
#include "shell/PlinthResourceComponent.h"
#include "shell/ResourceExtension.h"
#include "shell/SpriteAtlasManager.h"
#include "support/Headless.h"

namespace RKGame {
namespace {

// Row 50001 has no folder, so its path starts with a slash and is refused. Ids 777, 778 and 99 are
// left out on purpose to reach the unknown-id branches.
constexpr const char* kTable = R"(<?xml version="1.0" encoding="utf-8"?>
<AssetTable>
  <AssetInfo AID="30001" NWE="Crate#30001" RPA="Assets/GameMain/Resources/Prefabs" EXT="prefab" />
  <AssetInfo AID="40010" NWE="Transportation#40010" RPA="Assets/GameMain/Resources/SpriteAtlas" EXT="spriteatlas" />
  <AssetInfo AID="40011" NWE="Skin#40011" RPA="Assets/GameMain/Resources/SpriteAtlas" EXT="spriteatlas" />
  <AssetInfo AID="50001" NWE="NoFolder#50001" RPA="" EXT="prefab" />
</AssetTable>
)";

// No none.png is written; the sprite is still expected to be found by name.
constexpr const char* kAtlas = R"({"texture": "none.png", "sprites": [{"name": "car", "rect": [0, 0, 4, 4]}]})";

class ResourceExtensionTest : public test::WithShellServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        RegisterAssetTypes();
        auto* root = eng::GameObject::Create("Framework");
        gf::AddFrameworkComponents(root);
        root->AddComponent<PlinthResourceComponent>();
        RunFrames(1);
        GameEntry::InitBuiltinComponents();
        // The table must be filled before any load by id, and the prefab written below matches its
        // row 30001. Atlas files are left to the test that needs them present or absent.
        AssetTableXMLProvider::Init(kTable);
        resources.Write("Prefabs/Crate#30001.prefab", R"({"name": "Crate"})");
    }
};

TEST_F(ResourceExtensionTest, LoadsByIdThroughTheAssetTable) {
    ASSERT_TRUE(GameEntry::Resource());
    gf::AssetPtr loaded;
    std::vector<std::string> failures;
    auto cb = std::make_shared<gf::LoadAssetCallbacks>();
    // The callbacks capture locals by reference, so the test must see the load finish before it
    // returns.
    cb->success = [&](const std::string&, const gf::AssetPtr& a, float, const std::any&) { loaded = a; };
    cb->failure = [&](const std::string&, gf::LoadResourceStatus, const std::string& m, const std::any&) {
        failures.push_back(m);
    };

    ResourceExtension::LoadAsset(GameEntry::Resource(), 30001, 50, cb);
    ASSERT_TRUE(RunUntil([&] { return loaded != nullptr; }, 10));
    auto prefab = std::dynamic_pointer_cast<eng::Prefab>(loaded);
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab->root()->name(), "Crate");
    // The type asked for selects a part of the prefab: GameObject gives its root and Transform the
    // root's transform. Both are the loaded objects themselves, not copies.
    EXPECT_EQ(ResourceExtension::LoadAssetSync<eng::GameObject>(GameEntry::Resource(), 30001), prefab->root());
    EXPECT_EQ(ResourceExtension::LoadAssetSync<eng::Transform>(GameEntry::Resource(), 30001),
              prefab->root()->transform());
    EXPECT_EQ(ResourceExtension::HasAsset(GameEntry::Resource(), 30001), gf::HasAssetResult::BinaryOnDisk);

    // Ids that cannot load report a failure at once, so a caller counting its loads is not left waiting.
    ResourceExtension::LoadAsset(GameEntry::Resource(), 777, cb);
    EXPECT_TRUE(logs->Contains("Asset Info is not exist assetid = 777"));
    ResourceExtension::LoadAsset(GameEntry::Resource(), 50001, cb);
    // An empty folder, a slash, the name, a dot and the extension give this text.
    EXPECT_TRUE(logs->Contains("Asset name '/NoFolder#50001.prefab' is invalid."));
    // One failure for 777 and one for 50001, both counted without running a frame.
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_EQ(ResourceExtension::HasAsset(GameEntry::Resource(), 777), gf::HasAssetResult::NotExist);

    // The synchronous call has no callback to report to, so it logs the unknown id and returns
    // null.
    EXPECT_EQ(ResourceExtension::LoadAssetSync<eng::Prefab>(GameEntry::Resource(), 778), nullptr);
    EXPECT_TRUE(logs->Contains("Can not find AssetInfo from AssetTable. assetId=778"));
}

TEST_F(ResourceExtensionTest, SpriteAtlasesLoadOnceAndFailedOnesAreTriedAgain) {
    const auto file = resources.Write("SpriteAtlas/Transportation#40010.spriteatlas", kAtlas);
    auto car = SpriteAtlasManager::Instance().GetSprite(AtlasID::Transportation, "car");
    ASSERT_TRUE(car);
    // With the file gone, a second success can come only from the atlas kept in memory.
    std::filesystem::remove(file);
    EXPECT_EQ(SpriteAtlasManager::Instance().GetSprite(AtlasID::Transportation, "car"), car) << "kept, not reloaded";

    // Drops earlier messages so that the matches below come from the calls that follow.
    logs->Clear();
    EXPECT_EQ(SpriteAtlasManager::Instance().GetSprite(AtlasID::Transportation, "boat"), nullptr);
    EXPECT_TRUE(logs->Contains("load sprite form altas is null atlasId 40010 spritename boat"));

    EXPECT_EQ(SpriteAtlasManager::Instance().GetSprite(99, "car"), nullptr);
    // Two layers report the unknown id: the table lookup first, then the atlas manager that
    // received no atlas.
    EXPECT_TRUE(logs->Contains("Can not find AssetInfo from AssetTable. assetId=99"));
    EXPECT_TRUE(logs->Contains("altas is null atlasId=99"));

    // Skin has a table row but no file yet. Were the failure remembered, the call after the file
    // is written would still give null.
    EXPECT_EQ(SpriteAtlasManager::Instance().GetSprite(AtlasID::Skin, "car"), nullptr);
    resources.Write("SpriteAtlas/Skin#40011.spriteatlas", kAtlas);
    EXPECT_TRUE(SpriteAtlasManager::Instance().GetSprite(AtlasID::Skin, "car")) << "a failed atlas is tried again";
}

TEST(AssetUtility, BuildsThePathsOfNamedData) {
    // The flag chooses compiled .bytes over text, and the text extension depends on the kind of
    // data: csv for configs and dictionaries, txt for data tables and JSON configs.
    EXPECT_EQ(AssetUtility::GetConfigAsset("GlobalConfig", false),
              "Assets/GameMain/Resources/Configs/GlobalConfig.csv");
    EXPECT_EQ(AssetUtility::GetConfigAsset("GlobalConfig", true),
              "Assets/GameMain/Resources/Configs/GlobalConfig.bytes");
    EXPECT_EQ(AssetUtility::GetDataTableAsset("Level", true), "Assets/GameMain/Resources/DataTables/Level.bytes");
    EXPECT_EQ(AssetUtility::GetDataTableAsset("Level", false), "Assets/GameMain/Resources/DataTables/Level.txt");
    EXPECT_EQ(AssetUtility::GetJsonConfigAsset("Ab", false), "Assets/GameMain/Resources/Configs/Ab.txt");
    EXPECT_EQ(AssetUtility::GetDictionaryAsset("uiText_English", false),
              "Assets/GameMain/Resources/Localization/uiText_English.csv");
    EXPECT_EQ(AssetUtility::GetFontAsset("Main"), "Assets/GameMain/Resources/Fonts/Main.otf");
    EXPECT_EQ(AssetUtility::GetShaderAsset("Flat"), "Assets/GameMain/Resources/Shader/Flat.shader");
    EXPECT_EQ(AssetUtility::GetAssetTable("AssetTable"), "Assets/GameMain/Resources/Configs/AssetTable.xml");
    EXPECT_EQ(AssetUtility::GetUIPrefab("UILaunchPage#10003"),
              "Assets/GameMain/Resources/Prefabs/UI/UILaunchPage#10003.prefab");
    // Scenes lie beside the Resources folder, not in it, and keep their own extension.
    EXPECT_EQ(AssetUtility::GetSceneAsset("Tarnwick"), "Assets/GameMain/Scenes/Tarnwick.plinth");
}

}  // namespace
}  // namespace RKGame
