/*
 * Keeps two lists of providers in one shared instance and answers id lookups from them. A lookup
 * walks each list from its end and stops at the first record, so a later provider hides an earlier
 * one's record of the same id. Registration turns null away, which lets the loops here call
 * providers without a check.
 */
#include "shell/AssetTable.h"

#include <algorithm>

#include "shell/GameLog.h"

namespace RKGame {
namespace {

// Compares pointers, so two provider objects over the same data count as different.
bool Contains(const std::vector<AssetTableProviderPtr>& list, const AssetTableProviderPtr& p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

std::string Describe(const AssetTableProviderPtr& p) { return p ? p->ToString() : std::string("null"); }

}  // namespace

std::shared_ptr<AssetInfo> AssetTable::AssetInfoByAssetID(int iAssetID) {
    auto& t = Instance();
    // Walks the live list, so a provider must not register or unregister others during a lookup:
    // that could invalidate the iterator.
    for (auto it = t.mProviders.rbegin(); it != t.mProviders.rend(); ++it)
        if (auto info = (*it)->AssetInfoByAssetID(iAssetID)) return info;
    for (auto it = t.mReadonlyProviders.rbegin(); it != t.mReadonlyProviders.rend(); ++it)
        if (auto info = (*it)->AssetInfoByAssetID(iAssetID)) return info;
    return nullptr;
}

bool AssetTable::RegisterReadonlyProvider(const AssetTableProviderPtr& provider) {
    auto& t = Instance();
    if (!provider || Contains(t.mReadonlyProviders, provider)) {
        GameLog().Error("重複註冊唯讀的 AssetTableProvider : {0}", Describe(provider));
        return false;
    }
    t.mReadonlyProviders.push_back(provider);
    return true;
}

bool AssetTable::RegisterProvider(const AssetTableProviderPtr& provider) {
    auto& t = Instance();
    // Only the writable list is checked, so a provider may also stand in the read-only one. Null
    // takes the same error path and is logged as "null".
    if (!provider || Contains(t.mProviders, provider)) {
        GameLog().Error("重複註冊 AssetTableProvider : {0}", Describe(provider));
        return false;
    }
    t.mProviders.push_back(provider);
    return true;
}

bool AssetTable::UnregisterProvider(const AssetTableProviderPtr& provider) {
    auto& t = Instance();
    // One call removes one entry; a provider in both lists needs two calls.
    for (auto* list : {&t.mProviders, &t.mReadonlyProviders}) {
        auto it = std::find(list->begin(), list->end(), provider);
        if (it != list->end()) {
            list->erase(it);
            return true;
        }
    }
    GameLog().Error("取消註冊 AssetTableProvider : {0} 但這個提供者尚未註冊", Describe(provider));
    return false;
}

bool AssetTable::IsRegisterProvider(const AssetTableProviderPtr& provider) {
    // A provider registered only as read-only gives false.
    return Contains(Instance().mProviders, provider);
}

bool AssetTable::HasAnyProvider() {
    auto& t = Instance();
    return !t.mProviders.empty() || !t.mReadonlyProviders.empty();
}

void AssetTable::Reload() {
    // Copies, so a provider may register or unregister others while reloading.
    auto writable = Instance().mProviders;
    auto readonly = Instance().mReadonlyProviders;
    // The copied pointers keep a provider alive and still reloaded if it is unregistered
    // meanwhile; one registered meanwhile waits for the next Reload.
    for (auto it = writable.rbegin(); it != writable.rend(); ++it) (*it)->Reload();
    for (auto it = readonly.rbegin(); it != readonly.rend(); ++it) (*it)->Reload();
}

}  // namespace RKGame
