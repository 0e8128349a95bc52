/*
 * Serves asset records from a parsed XML table. Init builds the player's provider and enters it in
 * AssetTable as read-only, and Release undoes both. Reading keeps only the element nodes; a lookup
 * scans them for the id, builds an AssetInfo and caches it, so later lookups of that id share one
 * object.
 */
#include "shell/AssetTableXMLProvider.h"

#include "engine/Player.h"
#include "shell/GameLog.h"
#include "shell/XMLParser.h"

namespace RKGame {
namespace {

// One table per player: a later player reads the packaged table again.
struct XmlProviderSlot : eng::PlayerService {
    std::shared_ptr<AssetTableXMLProvider> instance;
};

// Returns a reference, so Init and Release change the player's own pointer through it.
std::shared_ptr<AssetTableXMLProvider>& Slot() { return eng::Player::Get().Service<XmlProviderSlot>().instance; }

// A missing attribute becomes an empty string; for the extension that ends as
// AssetExtension::none.
std::string AttributeOrEmpty(const XMLNode& node, const char* name) {
    const std::string* v = node.GetValue(name);
    return v ? *v : std::string();
}

}  // namespace

void AssetTableXMLProvider::Init(std::string_view text) {
    auto& slot = Slot();
    if (slot) return;
    slot = std::make_shared<AssetTableXMLProvider>(text);
    AssetTable::RegisterReadonlyProvider(slot);
}

const std::shared_ptr<AssetTableXMLProvider>& AssetTableXMLProvider::Instance() { return Slot(); }

void AssetTableXMLProvider::Release() {
    auto& slot = Slot();
    if (!slot) return;
    // Must come before the reset: the registry finds the provider by its pointer, which the slot
    // would no longer hold.
    AssetTable::UnregisterProvider(slot);
    slot.reset();
}

AssetTableXMLProvider::AssetTableXMLProvider(std::string_view text) { Read(*XMLParser().Parse(text)); }

AssetTableXMLProvider::AssetTableXMLProvider(const XMLNode& root) { Read(root); }

// Both members are cleared first, so a table without the expected nodes leaves an empty provider:
// the error is logged and each lookup gives null.
void AssetTableXMLProvider::Read(const XMLNode& root) {
    mAssetInfos.clear();
    mAssetTableCache.clear();
    auto tables = root.GetNodeList(TAG_ASSET_TABLE);
    if (!tables || tables->Empty()) {
        GameLog().Error("Can not find '{0}' node in AssetTable.", TAG_ASSET_TABLE);
        return;
    }
    // Only the first AssetTable element is read; further ones are ignored.
    auto infos = (*tables)[0]->GetNodeList(TAG_ASSET_INFO);
    if (!infos) {
        GameLog().Error("Can not find '{0}' node in AssetTable.", TAG_ASSET_INFO);
        return;
    }
    mAssetInfos.assign(infos->begin(), infos->end());
}

std::shared_ptr<AssetInfo> AssetTableXMLProvider::AssetInfoByAssetID(int assetId) {
    if (mAssetInfos.empty()) return nullptr;
    if (auto it = mAssetTableCache.find(assetId); it != mAssetTableCache.end()) return it->second;
    // Ids are compared as text, so 40001 matches AID="40001" but not AID="040001".
    const std::string key = std::to_string(assetId);
    for (const auto& node : mAssetInfos) {
        const std::string* aid = node->GetValue(TAG_ASSET_ID);
        // The first match in file order wins, so a later element with the same id is never
        // reached. An id that is not found is not cached and costs a full scan each time.
        if (!aid || *aid != key) continue;
        auto info = std::make_shared<AssetInfo>(
            assetId, AttributeOrEmpty(*node, TAG_GUID), AttributeOrEmpty(*node, TAG_NAME_WITHOUT_EXT),
            AttributeOrEmpty(*node, TAG_BUNDLE_NAME), AttributeOrEmpty(*node, TAG_RESOURCE_PATH),
            AssetExtensionFromName(AttributeOrEmpty(*node, TAG_EXTENSION)));
        mAssetTableCache.emplace(assetId, info);
        return info;
    }
    return nullptr;
}

std::string AssetTableXMLProvider::ToString() const {
    // Counts the table's elements, not the records built so far.
    return std::string("AssetTableXMLProvider(").append(std::to_string(mAssetInfos.size())).append(" assets)");
}

// This and the operations after it are not part of IAssetTableProvider, so they are reachable only
// through the concrete type. Each throws at once and leaves the records untouched.
void AssetTableXMLProvider::AssetInfosByAssetIDRange(int, int) {
    throw NotSupportedError("AssetTableXMLProvider Not Support Range Query AssetInfo Method.");
}
void AssetTableXMLProvider::AssetInfosByKeywords(const std::string&) {
    throw NotSupportedError("AssetTableXMLProvider Not Support Keyword Query AssetInfo Method.");
}
void AssetTableXMLProvider::AddAssetInfo(const AssetInfo&) {
    throw NotSupportedError("AssetTableXMLProvider Not Support Add AssetInfo Method.");
}
void AssetTableXMLProvider::UpdateAssetInfo(const AssetInfo&) {
    throw NotSupportedError("AssetTableXMLProvider Not Support Update AssetInfo Method.");
}
void AssetTableXMLProvider::DeleteAssetInfo(int) {
    throw NotSupportedError("AssetTableXMLProvider Not Support Delete AssetInfo Method.");
}
void AssetTableXMLProvider::ClearAll() {
    throw NotSupportedError("AssetTableXMLProvider Not Support Clear All Method.");
}
void AssetTableXMLProvider::DelaySave() {
    throw NotSupportedError("AssetTableXMLProvider Not Support Delay Save Method.");
}
void AssetTableXMLProvider::Save() { throw NotSupportedError("AssetTableXMLProvider Not Support Save Method."); }

}  // namespace RKGame
