#pragma once
// Project paths of the data loaded by name rather than by asset id.
#include <string>
#include <string_view>

namespace RKGame {

class AssetUtility {
public:
    static constexpr const char* ResourcesFolder = "Assets/GameMain/Resources/";

    /// "Configs/<name>.bytes" or ".csv".
    static std::string GetConfigAsset(std::string_view name, bool fromBytes);
    /// "DataTables/<name>.bytes" or ".txt".
    static std::string GetDataTableAsset(std::string_view name, bool fromBytes);
    /// "Configs/<name>.bytes" or ".txt".
    static std::string GetJsonConfigAsset(std::string_view name, bool fromBytes);
    /// "Localization/<name>.bytes" or ".csv".
    static std::string GetDictionaryAsset(std::string_view name, bool fromBytes);
    static std::string GetFontAsset(std::string_view name);    ///< "Fonts/<name>.otf"
    static std::string GetShaderAsset(std::string_view name);  ///< "Shader/<name>.shader"
    static std::string GetAssetTable(std::string_view name);   ///< "Configs/<name>.xml"
    static std::string GetUIPrefab(std::string_view name);     ///< "Prefabs/UI/<name>.prefab"
    /// "Assets/GameMain/Scenes/<name>.plinth": scenes lie outside the resources folder.
    static std::string GetSceneAsset(std::string_view name);
};

}  // namespace RKGame
