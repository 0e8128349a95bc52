#pragma once
// The registry that tells which asset has a given id. Sources of records (providers) are asked
// newest first: the writable ones, then the read-only ones (the packaged XML table).
#include <memory>
#include <string>
#include <vector>

#include "shell/AssetInfo.h"
#include "shell/Singleton.h"

namespace RKGame {

class IAssetTableProvider {
public:
    virtual ~IAssetTableProvider() = default;
    /// The record of that id, or null.
    virtual std::shared_ptr<AssetInfo> AssetInfoByAssetID(int assetId) = 0;
    virtual int CountOfAssetInfo() const = 0;
    virtual void Reload() = 0;
    /// How the provider names itself in log lines.
    virtual std::string ToString() const = 0;
};

using AssetTableProviderPtr = std::shared_ptr<IAssetTableProvider>;

/// A process-wide single instance; the static operations act on it (DestroyInstance drops every provider).
class AssetTable : public Singleton<AssetTable> {
public:
    /// The first record found, asking writable providers last-registered first, then read-only ones.
    static std::shared_ptr<AssetInfo> AssetInfoByAssetID(int iAssetID);
    /// False (with an error) when the provider is already registered in that list.
    static bool RegisterReadonlyProvider(const AssetTableProviderPtr& provider);
    static bool RegisterProvider(const AssetTableProviderPtr& provider);
    /// From the writable list if there, else from the read-only one; false (with an error) when in neither.
    static bool UnregisterProvider(const AssetTableProviderPtr& provider);
    static bool IsRegisterProvider(const AssetTableProviderPtr& provider);
    static bool HasAnyProvider();
    static void Reload();

private:
    std::vector<AssetTableProviderPtr> mReadonlyProviders;
    std::vector<AssetTableProviderPtr> mProviders;
};

}  // namespace RKGame
