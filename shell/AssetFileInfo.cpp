/*
 * Derives asset-table values from a project file's path, mostly by string work; only the two
 * existence checks touch the disk. The constructor normalises the path once, and each getter
 * computes its value afresh from it. FullDirectoryName and FileNameWithoutExtension feed the
 * resource test, the asset number and the bundle names.
 */
#include "shell/AssetFileInfo.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "shell/UtilityParse.h"

namespace RKGame {
namespace {

constexpr std::string_view kResources = "Assets/GameMain/Resources/";

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // An empty search text matches everywhere, so the loop would never end.
    if (from.empty()) return;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

AssetFileInfo::AssetFileInfo(std::string path, std::string dataPath) : originPath_(std::move(path)) {
    std::replace(originPath_.begin(), originPath_.end(), '\\', '/');
    std::replace(dataPath.begin(), dataPath.end(), '\\', '/');
    // The count of six is the length of "Assets", so dataPath must end in that word without a
    // slash. With "C:/P/Assets" five characters go and "Assets/..." remains. The size test keeps
    // the subtraction from wrapping below zero.
    if (!dataPath.empty() && originPath_.rfind(dataPath, 0) == 0 && dataPath.size() >= 6)
        originPath_.erase(0, dataPath.size() - 6);  // keep "Assets"
}

bool AssetFileInfo::IsDirectoryExists() const {
    // With an error code the check does not throw; a failed lookup reads as false.
    std::error_code ec;
    return std::filesystem::is_directory(originPath_, ec);
}

bool AssetFileInfo::IsFileExists() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(originPath_, ec);
}

std::string AssetFileInfo::FileName() const { return std::filesystem::path(originPath_).filename().string(); }

std::string AssetFileInfo::DotExtension() const { return std::filesystem::path(originPath_).extension().string(); }

std::string AssetFileInfo::Extension() const {
    const std::string dot = DotExtension();
    return dot.size() < 2 ? dot : dot.substr(1);
}

bool AssetFileInfo::IsMeta() const { return Lower(Extension()) == "meta"; }

AssetExtension AssetFileInfo::AssetExtension() const { return AssetExtensionFromName(Lower(Extension())); }

std::string AssetFileInfo::FileNameWithoutExtension() const {
    std::string name = FileName();
    ReplaceAll(name, DotExtension(), "");
    return name;
}

std::string AssetFileInfo::FullDirectoryName() const {
    std::string dir = std::filesystem::path(originPath_).parent_path().generic_string();
    if (dir == "Assets" || dir.rfind("Assets/", 0) == 0) return dir;
    if (const auto at = dir.find("/Assets/"); at != std::string::npos) return dir.substr(at + 1);
    // Covers a file lying directly in an absolute "Assets" folder, where no slash follows the
    // word.
    if (dir.size() >= 7 && dir.compare(dir.size() - 7, 7, "/Assets") == 0) return "Assets";
    return dir;
}

// The added slash lets the resources folder itself match, while a sibling such as
// "Assets/GameMain/Resources2" does not.
bool AssetFileInfo::IsResourcesAsset() const { return (FullDirectoryName() + "/").rfind(kResources, 0) == 0; }

int AssetFileInfo::AssetID() const {
    const std::string name = FileNameWithoutExtension();
    const auto hash = name.find('#');
    if (hash == std::string::npos) return -1;
    return Utility::Parse::parseInt(std::string_view(name).substr(hash + 1), -1);
}

bool AssetFileInfo::IsDynamicAsset() const { return IsResourcesAsset() && AssetID() != -1; }

bool AssetFileInfo::IsGUIDTrash() const { return FullDirectoryName() == "Assets/__DELETED_GUID_Trash"; }

std::string AssetFileInfo::Notes() const {
    const std::string name = FileNameWithoutExtension();
    // Without a "#", find gives npos and the whole name is kept.
    return name.substr(0, name.find('#'));
}

std::string AssetFileInfo::ResourceDirectory() const {
    if (!IsResourcesAsset()) return {};
    std::string dir = FullDirectoryName();
    ReplaceAll(dir, "Assets/Resources/", "");
    return dir;
}

std::string AssetFileInfo::ResourcePath() const {
    if (!IsResourcesAsset()) return {};
    return ResourceDirectory() + "/" + FileNameWithoutExtension();
}

// The folder below the resources root with slashes turned to underscores, so files of one folder
// share a name: "UI/Icons" gives "UI_Icons". A file directly in the root gives an empty name.
std::string AssetFileInfo::MultiBundleName() const {
    if (!IsDynamicAsset()) return {};
    std::string dir = FullDirectoryName() + "/";
    ReplaceAll(dir, kResources, "");
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    std::replace(dir.begin(), dir.end(), '/', '_');
    return dir;
}

// Adds the file's own name, number included, to the folder's: "SpriteAtlas_Setting#40001".
std::string AssetFileInfo::SigleBundleName() const {
    if (!IsDynamicAsset()) return {};
    return MultiBundleName() + "_" + FileNameWithoutExtension();
}

}  // namespace RKGame
