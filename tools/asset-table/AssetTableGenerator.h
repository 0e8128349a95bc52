#pragma once
// The asset table built from the files of the resources folder: every file whose name ends in
// "#<id>" before its extension is asset <id>. Files of one name in one folder (an atlas and its
// texture) are one asset; the loadable one is recorded.
#include <filesystem>
#include <string>
#include <vector>

namespace RKGame::AssetTableTool {

struct Record {
    int id = -1;
    std::string nameWithoutExtension;  ///< "Setting#40001"
    std::string guid;
    std::string bundleName;
    std::string resourceDir;  ///< "Assets/GameMain/Resources/SpriteAtlas"
    std::string extension;    ///< "spriteatlas"
    std::string file;         ///< relative to the resources folder
    bool operator==(const Record&) const = default;
};

struct Scan {
    std::vector<Record> records;      ///< by id
    std::vector<std::string> errors;  ///< duplicate ids, unusable names
};

/// The records of every "#<id>" file under `resourcesDir`.
Scan ScanResources(const std::filesystem::path& resourcesDir);

/// The table's XML text.
std::string WriteTable(const std::vector<Record>& records);

/// The records of a table's XML text, in file order, as the game reads them.
std::vector<Record> ReadTable(const std::string& text);

/// How to bring the committed table up to date.
inline constexpr const char* RegenerateHint =
    "regenerate it with `cmake --build <build dir> --target tw_asset_table` "
    "(or `<build dir>/tools/tw-asset-table Assets/GameMain/Resources`)";

}  // namespace RKGame::AssetTableTool
