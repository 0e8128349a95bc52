/*
 * Holds one asset's id, names and folder, and derives its file name and paths from them. The
 * constructor normalises the GUID and bundle name once. Name, ResourcePath and ProjectPath build
 * their strings on first call and keep them in mutable members, so even const calls can write to
 * the object. Extensions convert between enum value and text through one ordered list.
 */
#include "shell/AssetInfo.h"

#include <array>
#include <cctype>

namespace RKGame {
namespace {

// A name's position is its AssetExtension value, so a new member needs its name at the same index:
// "png" sits at 15.
const std::array<std::string, 24>& ExtensionNames() {
    static const std::array<std::string, 24> names = {
        "",       "meta", "prefab", "asset", "bytes", "txt", "xml",  "anim", "controller", "mat", "otf", "ttf",
        "shader", "fbx",  "plinth", "png",   "tga",   "jpg", "jpeg", "exr",  "ogg",        "mp3", "wav", "spriteatlas"};
    return names;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative char values, which bytes above 127
    // can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const std::string& AssetExtensionName(AssetExtension ext) {
    const auto& names = ExtensionNames();
    const auto i = static_cast<size_t>(ext);
    // A value outside the list gives "" as none does; a negative one turns into a huge size_t and
    // fails the same test.
    return i < names.size() ? names[i] : names[0];
}

AssetExtension AssetExtensionFromName(std::string_view name) {
    if (name.empty()) return AssetExtension::none;
    const auto& names = ExtensionNames();
    // Starts at 1 because index 0 is the empty name of none. "PNG" gives png, while ".png" with
    // its dot matches nothing and gives none.
    for (size_t i = 1; i < names.size(); ++i)
        if (SameIgnoringCase(names[i], name)) return static_cast<AssetExtension>(i);
    return AssetExtension::none;
}

AssetInfo::AssetInfo(int assetId, std::string_view guid, std::string nameWithoutExtension, std::string_view bundleName,
                     std::string resourceDir, AssetExtension extension)
    : mNameWithotExtension(std::move(nameWithoutExtension)),
      mAssetID(assetId),
      mResourceDir(std::move(resourceDir)),
      mExtension(extension) {
    for (char c : guid)
        if (c != '-') mGUID.push_back(c);
    mBundleName.reserve(bundleName.size());
    // One character replaces one, so the reserved size is exact: "ui/main" becomes "ui_main".
    for (char c : bundleName) mBundleName.push_back(c == '\\' || c == '/' ? '_' : c);
}

const std::string& AssetInfo::Name() const {
    // An empty string marks a value not built yet.
    if (mName.empty()) {
        mName = mNameWithotExtension;
        if (mExtension != AssetExtension::none) mName.append(".").append(Extension());
    }
    return mName;
}

const std::string& AssetInfo::ResourcePath() const {
    if (mResourcePath.empty()) mResourcePath.append(mResourceDir).append("/").append(mNameWithotExtension);
    return mResourcePath;
}

const std::string& AssetInfo::ProjectPath() const {
    if (mProjectPath.empty()) {
        // ResourcePath fills its own cache first; "Assets/A" and "B" with png give
        // "Assets/A/B.png".
        mProjectPath = ResourcePath();
        if (mExtension != AssetExtension::none) mProjectPath.append(".").append(Extension());
    }
    return mProjectPath;
}

std::string AssetInfo::ToString() const {
    std::string s = "[AssetInfo:\n";
    s.append(" AssetID=").append(std::to_string(mAssetID)).append(", GUID=").append(mGUID).append(",\n");
    s.append(" Name=").append(Name()).append(",\n");
    s.append(" NameWithoutExtension=").append(mNameWithotExtension).append(",\n");
    s.append(" Extension=").append(Extension()).append(",\n");
    s.append(" BundleName=").append(mBundleName).append(",\n");
    s.append(" ProjectPath=").append(ProjectPath()).append(",\n");
    s.append(" ResourcePath=").append(ResourcePath()).append("\n");
    s.append("]");
    return s;
}

}  // namespace RKGame
