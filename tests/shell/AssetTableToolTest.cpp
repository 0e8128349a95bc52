/*
 * Runs the table tool end to end on temporary directories: resource files are scanned into
 * records, the records are written as XML, and that text is read back by both the tool and the
 * game's own provider. This keeps writer and reader in agreement on the format. Files that cannot
 * be written to a table surface as scan errors.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/AssetTable.h"
#include "shell/AssetTableXMLProvider.h"
#include "support/Headless.h"
#include "tools/asset-table/AssetTableGenerator.h"

namespace RKGame {
namespace {

TEST(AssetTableTool, TableFromFileNamesReadsBackInTheGame) {
    test::TempDir dir;
    dir.Write("Prefabs/UI/UIMainForm#10000.prefab", "{}");
    dir.Write("SpriteAtlas/Setting#40001.spriteatlas", "{}");
    dir.Write("SpriteAtlas/Setting#40001.png", "");
    dir.Write("Sounds/Click#20001.wav", "");
    dir.Write("Configs/GlobalConfig.csv", "");
    dir.Write("Prefabs/UI/UIMainForm#10000.prefab.meta", "");

    const auto scan = AssetTableTool::ScanResources(dir.path());
    EXPECT_TRUE(scan.errors.empty());
    // Six files give three records: the .meta file and the csv without an id are left out, and the
    // two 40001 files merge.
    ASSERT_EQ(scan.records.size(), 3u);
    EXPECT_EQ(scan.records[2].extension, "spriteatlas") << "an atlas and its texture are one asset";

    const std::string text = AssetTableTool::WriteTable(scan.records);
    auto withoutFiles = scan.records;
    // The source file is not part of the written table, so it is cleared before comparing.
    for (auto& r : withoutFiles) r.file.clear();
    EXPECT_EQ(AssetTableTool::ReadTable(text), withoutFiles);
    EXPECT_EQ(AssetTableTool::WriteTable(AssetTableTool::ScanResources(dir.path()).records), text) << "stable output";

    AssetTableXMLProvider provider(text);
    auto form = provider.AssetInfoByAssetID(10000);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->ProjectPath(), "Assets/GameMain/Resources/Prefabs/UI/UIMainForm#10000.prefab");
    ASSERT_TRUE(provider.AssetInfoByAssetID(40001));
    EXPECT_EQ(provider.AssetInfoByAssetID(40001)->ProjectPath(),
              "Assets/GameMain/Resources/SpriteAtlas/Setting#40001.spriteatlas");
    ASSERT_TRUE(provider.AssetInfoByAssetID(20001));
    EXPECT_EQ(provider.AssetInfoByAssetID(20001)->ProjectPath(), "Assets/GameMain/Resources/Sounds/Click#20001.wav");
}

TEST(AssetTableTool, RefusesIdsTwiceAndNamesItCannotWrite) {
    test::TempDir dir;
    dir.Write("Prefabs/A#7.prefab", "{}");
    dir.Write("Prefabs/B#7.prefab", "{}");
    dir.Write("Prefabs/Q\"uote#8.prefab", "{}");
    dir.Write("Prefabs/Doc#9.docx", "");
    const auto scan = AssetTableTool::ScanResources(dir.path());
    // One error each for the shared id 7, the quote in a name and the docx extension; the clash is
    // reported once, not per file.
    ASSERT_EQ(scan.errors.size(), 3u);
    EXPECT_EQ(std::count_if(scan.errors.begin(), scan.errors.end(),
                            [](const std::string& e) { return e.find("asset id 7 ") != std::string::npos; }),
              1);
}

}  // namespace
}  // namespace RKGame
