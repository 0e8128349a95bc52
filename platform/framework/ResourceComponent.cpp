/*
 * Stands between callers and the resource manager in use: a request is checked, the manager is
 * looked up anew and the call is passed on. With no manager, a load or unload ends here and
 * HasAsset answers NotExist. Start hands the manager its two root folders.
 */
#include "framework/ResourceComponent.h"

#include "engine/Player.h"
#include "engine/Resources.h"
#include "framework/BaseComponent.h"
#include "framework/Log.h"

namespace gf {
namespace {

bool ValidAssetName(const std::string& name) {
    if (name.empty()) {
        Log::Error("Asset name is invalid.");
        return false;
    }
    // rfind from position 0 can match only at the start, so this is a case-sensitive prefix test:
    // "Assets/a.png" passes, while "assets/a.png" and "Data/Assets/a.png" are refused.
    if (name.rfind("Assets/", 0) != 0) {
        Log::Error("Asset name '{0}' is invalid.", name);
        return false;
    }
    return true;
}

}  // namespace

IResourceManager* ResourceComponent::ResourceManager() const {
    return ResourceManagerInUse("Resource component", false);
}

void ResourceComponent::Start() {
    IResourceManager* m = ResourceManager();
    if (!m) return;
    // generic_string gives the paths with forward slashes on every platform.
    m->SetReadOnlyPath(eng::Resources::Root().generic_string());
    m->SetReadWritePath(eng::Player::Get().options().userDataDir.generic_string());
}

void ResourceComponent::LoadAsset(const std::string& assetName, AssetType assetType, int priority,
                                  std::shared_ptr<LoadAssetCallbacks> callbacks, const std::any& userData) {
    if (!ValidAssetName(assetName)) return;
    if (!callbacks) {
        Log::Error("Load asset callbacks is invalid.");
        return;
    }
    IResourceManager* m = ResourceManagerInUse("Resource component");
    if (!m) return;
    m->LoadAsset(assetName, assetType, priority, std::move(callbacks), userData);
}

void ResourceComponent::UnloadAsset(const AssetPtr& asset) {
    if (!asset) {
        Log::Error("No asset to unload.");
        return;
    }
    if (IResourceManager* m = ResourceManagerInUse("Resource component")) m->UnloadAsset(asset);
}

HasAssetResult ResourceComponent::HasAsset(const std::string& assetName) {
    // An empty name is answered without an error. The "Assets/" prefix is not tested here, so any
    // other name reaches the manager.
    if (assetName.empty()) return HasAssetResult::NotExist;
    IResourceManager* m = ResourceManagerInUse("Resource component");
    return m ? m->HasAsset(assetName) : HasAssetResult::NotExist;
}

void ResourceComponent::LoadBinary(const std::string& binaryAssetName, std::shared_ptr<LoadBinaryCallbacks> callbacks,
                                   const std::any& userData) {
    // Only the callbacks are checked; the name goes to the manager as it is, even when empty.
    if (!callbacks) {
        Log::Error("Load binary callbacks is invalid.");
        return;
    }
    if (IResourceManager* m = ResourceManagerInUse("Resource component"))
        m->LoadBinary(binaryAssetName, std::move(callbacks), userData);
}

}  // namespace gf
