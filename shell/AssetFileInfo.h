#pragma once
// The asset-table values of one project file, derived from its path ("Assets/GameMain/Resources/
// SpriteAtlas/Setting#40001.spriteatlas" is asset 40001), and one change of the table.
#include <string>

#include "shell/AssetInfo.h"

namespace RKGame {

class AssetFileInfo {
public:
    /// `dataPath` is the project's "Assets" folder ("/" separators); a path under it is kept from
    /// its "Assets" on.
    explicit AssetFileInfo(std::string path, std::string dataPath = {});

    const std::string& OriginPath() const { return originPath_; }
    bool IsDirectoryExists() const;
    bool IsFileExists() const;
    std::string FileName() const;
    std::string DotExtension() const;
    std::string Extension() const;
    bool IsMeta() const;
    RKGame::AssetExtension AssetExtension() const;
    std::string FileNameWithoutExtension() const;
    /// The folder from its "Assets" on.
    std::string FullDirectoryName() const;
    bool IsResourcesAsset() const;
    /// The number after the first "#" of the file name; -1 without one.
    int AssetID() const;
    bool IsDynamicAsset() const;
    bool IsGUIDTrash() const;
    std::string Notes() const;
    std::string ResourceDirectory() const;
    std::string ResourcePath() const;
    std::string MultiBundleName() const;
    std::string SigleBundleName() const;

private:
    std::string originPath_;
};

enum class AssetTableModifyType : int32_t { Import = 0, Delete = 1, Update = 2 };

struct AssetTableModify {
    AssetTableModifyType ModifyType = AssetTableModifyType::Import;
    std::string PathA;
    std::string PathB;
};

}  // namespace RKGame
