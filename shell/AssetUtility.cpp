/*
 * Builds project paths by joining a fixed folder, the caller's name and an extension. Names come
 * without an extension and are not checked, and no file is looked up. Where there is a fromBytes
 * flag, it changes only the extension.
 */
#include "shell/AssetUtility.h"

namespace RKGame {
namespace {

std::string Path(std::string_view folder, std::string_view name, std::string_view ext) {
    // ResourcesFolder already ends in "/", so folder must not start with one: "Configs",
    // "AssetTable" and "xml" give "Assets/GameMain/Resources/Configs/AssetTable.xml".
    std::string s(AssetUtility::ResourcesFolder);
    s.append(folder).append("/").append(name).append(".").append(ext);
    return s;
}

}  // namespace

std::string AssetUtility::GetConfigAsset(std::string_view name, bool fromBytes) {
    return Path("Configs", name, fromBytes ? "bytes" : "csv");
}
std::string AssetUtility::GetDataTableAsset(std::string_view name, bool fromBytes) {
    return Path("DataTables", name, fromBytes ? "bytes" : "txt");
}
// With fromBytes this gives the same path as GetConfigAsset for the same name.
std::string AssetUtility::GetJsonConfigAsset(std::string_view name, bool fromBytes) {
    return Path("Configs", name, fromBytes ? "bytes" : "txt");
}
std::string AssetUtility::GetDictionaryAsset(std::string_view name, bool fromBytes) {
    return Path("Localization", name, fromBytes ? "bytes" : "csv");
}
std::string AssetUtility::GetFontAsset(std::string_view name) { return Path("Fonts", name, "otf"); }
std::string AssetUtility::GetShaderAsset(std::string_view name) { return Path("Shader", name, "shader"); }
std::string AssetUtility::GetAssetTable(std::string_view name) { return Path("Configs", name, "xml"); }
std::string AssetUtility::GetUIPrefab(std::string_view name) { return Path("Prefabs/UI", name, "prefab"); }
std::string AssetUtility::GetSceneAsset(std::string_view name) {
    std::string s("Assets/GameMain/Scenes/");
    s.append(name).append(".plinth");
    return s;
}

}  // namespace RKGame
