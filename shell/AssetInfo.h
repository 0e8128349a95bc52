#pragma once
// One asset of the asset table: its id, file name and folder, and the paths derived from them.
#include <cstdint>
#include <string>
#include <string_view>

namespace RKGame {

/// The member name is the file extension.
enum class AssetExtension : int32_t {
    none = 0,
    meta = 1,
    prefab = 2,
    asset = 3,
    bytes = 4,
    txt = 5,
    xml = 6,
    anim = 7,
    controller = 8,
    mat = 9,
    otf = 10,
    ttf = 11,
    shader = 12,
    fbx = 13,
    plinth = 14,
    png = 15,
    tga = 16,
    jpg = 17,
    jpeg = 18,
    exr = 19,
    ogg = 20,
    mp3 = 21,
    wav = 22,
    spriteatlas = 23,
};

/// The member's name ("" for none).
const std::string& AssetExtensionName(AssetExtension ext);
/// The member named `name`, case ignored; none when it names no member.
AssetExtension AssetExtensionFromName(std::string_view name);

class AssetInfo {
public:
    /// `guid` loses every "-", `bundleName` turns every backslash and "/" into "_".
    AssetInfo(int assetId, std::string_view guid, std::string nameWithoutExtension, std::string_view bundleName,
              std::string resourceDir, AssetExtension extension);

    int AssetID() const { return mAssetID; }
    const std::string& GUID() const { return mGUID; }
    const std::string& NameWithoutExtension() const { return mNameWithotExtension; }
    const std::string& BundleName() const { return mBundleName; }
    const std::string& ResourceDir() const { return mResourceDir; }
    AssetExtension ExtensionType() const { return mExtension; }
    /// The extension's name, "" for none.
    const std::string& Extension() const { return AssetExtensionName(mExtension); }
    /// NameWithoutExtension, plus "." and the extension when there is one.
    const std::string& Name() const;
    /// ResourceDir + "/" + NameWithoutExtension.
    const std::string& ResourcePath() const;
    /// ResourcePath, plus "." and the extension when there is one: the name loads go by.
    const std::string& ProjectPath() const;

    std::string ToString() const;

private:
    std::string mNameWithotExtension;
    int mAssetID = -1;
    std::string mGUID;
    std::string mBundleName;
    std::string mResourceDir;
    AssetExtension mExtension = AssetExtension::none;
    mutable std::string mName;          ///< computed on first use
    mutable std::string mProjectPath;   ///< computed on first use
    mutable std::string mResourcePath;  ///< computed on first use
};

}  // namespace RKGame
