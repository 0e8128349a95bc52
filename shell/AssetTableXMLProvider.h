#pragma once
// The read-only asset records of the packaged XML table ("Configs/AssetTable.xml"):
//   <AssetTable>
//     <AssetInfo AID="40001" NWE="Setting#40001" GID="..." BDN="..." RPA="Assets/GameMain/Resources/SpriteAtlas" EXT="spriteatlas"/>
//   </AssetTable>
// Each AssetInfo tag stands on one line. Records are built on first lookup and then shared.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shell/AssetTable.h"
#include "shell/XMLParser.h"

namespace RKGame {

/// Raised by operations a provider does not offer.
class NotSupportedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class AssetTableXMLProvider : public IAssetTableProvider {
public:
    static constexpr const char* ASSET_TABLE_RES_PATH = "Configs/AssetTable.xml";
    static constexpr const char* TAG_ASSET_TABLE = "AssetTable";
    static constexpr const char* TAG_ASSET_INFO = "AssetInfo";
    static constexpr const char* TAG_ASSET_ID = "AID";
    static constexpr const char* TAG_NAME_WITHOUT_EXT = "NWE";
    static constexpr const char* TAG_GUID = "GID";
    static constexpr const char* TAG_BUNDLE_NAME = "BDN";
    static constexpr const char* TAG_RESOURCE_PATH = "RPA";
    static constexpr const char* TAG_EXTENSION = "EXT";

    /// Builds the one provider over the table's text and registers it read-only; ignored once done.
    static void Init(std::string_view text);
    /// The provider made by Init, or null.
    static const std::shared_ptr<AssetTableXMLProvider>& Instance();
    /// Unregisters and drops the provider made by Init, so a later Init reads a table again.
    static void Release();

    explicit AssetTableXMLProvider(std::string_view text);
    /// Over a table already read, whose other parts the caller reads too.
    explicit AssetTableXMLProvider(const XMLNode& root);

    std::shared_ptr<AssetInfo> AssetInfoByAssetID(int assetId) override;
    int CountOfAssetInfo() const override { return int(mAssetInfos.size()); }
    void Reload() override {}
    std::string ToString() const override;

    // Editing and querying are not offered by the packaged table.
    [[noreturn]] void AssetInfosByAssetIDRange(int, int);
    [[noreturn]] void AssetInfosByKeywords(const std::string&);
    [[noreturn]] void AddAssetInfo(const AssetInfo&);
    [[noreturn]] void UpdateAssetInfo(const AssetInfo&);
    [[noreturn]] void DeleteAssetInfo(int);
    [[noreturn]] void ClearAll();
    [[noreturn]] void DelaySave();
    [[noreturn]] void Save();

private:
    void Read(const XMLNode& root);

    std::vector<std::shared_ptr<XMLNode>> mAssetInfos;  ///< the AssetInfo elements, in file order
    std::unordered_map<int, std::shared_ptr<AssetInfo>> mAssetTableCache;
};

}  // namespace RKGame
