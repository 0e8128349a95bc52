/*
 * Turns asset ids into project paths through the asset table and hands the paths to the framework
 * for loading. Both kinds of load look the id up first; the asynchronous one reports a failed
 * start through the callbacks, the synchronous one by a null result. PrefabRoot builds on the
 * synchronous load and serves the typed loads in the header.
 */
#include "shell/ResourceExtension.h"

#include "framework/BaseComponent.h"
#include "shell/AssetTable.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

std::shared_ptr<AssetInfo> FindOrReport(int assetId) {
    auto info = AssetTable::AssetInfoByAssetID(assetId);
    if (!info) GameLog().Error("Asset Info is not exist assetid = {0}", assetId);
    return info;
}

}  // namespace

gf::HasAssetResult ResourceExtension::HasAsset(gf::ResourceComponent* resource, int assetId) {
    auto info = FindOrReport(assetId);
    if (!info || !resource) return gf::HasAssetResult::NotExist;
    return resource->HasAsset(info->ProjectPath());
}

void ResourceExtension::LoadAsset(gf::ResourceComponent* resource, int assetId, gf::AssetType assetType, int priority,
                                  std::shared_ptr<gf::LoadAssetCallbacks> callbacks, const std::any& userData) {
    // A request that cannot start still reports, so a caller counting its loads is not left waiting.
    auto fail = [&](const std::string& name, const std::string& message) {
        // The callbacks and their failure handler may both be absent; then the log alone tells of
        // the failure.
        if (callbacks && callbacks->failure)
            callbacks->failure(name, gf::LoadResourceStatus::NotExist, message, userData);
    };
    auto info = FindOrReport(assetId);
    if (!info)
        return fail(std::to_string(assetId),
                    std::string("Asset Info is not exist assetid = ").append(std::to_string(assetId)));
    const std::string& path = info->ProjectPath();
    // rfind from position 0 can match only at the start, so this is a prefix test: "Assets/a.png"
    // passes, "UI/Assets/a.png" does not.
    if (path.rfind("Assets/", 0) != 0) {
        const std::string message = std::string("Asset name '").append(path).append("' is invalid.");
        GameLog().Error(message);
        return fail(path, message);
    }
    if (!resource) {
        GameLog().Error("No resource component to load asset {0}.", assetId);
        return fail(path, "No resource component.");
    }
    resource->LoadAsset(path, assetType, priority, std::move(callbacks), userData);
}

// The component is not used: the manager in use does the loading, so a null component does not
// stop a synchronous load.
gf::AssetPtr ResourceExtension::LoadAssetSync(gf::ResourceComponent*, int assetId, gf::AssetType type) {
    auto info = AssetTable::AssetInfoByAssetID(assetId);
    if (!info) {
        GameLog().Warning("Can not find AssetInfo from AssetTable. assetId={0}", assetId);
        return nullptr;
    }
    gf::IResourceManager* manager = gf::ResourceManagerInUse("ResourceExtension");
    if (!manager) return nullptr;
    return manager->LoadAssetSync(info->ProjectPath(), type);
}

eng::GameObject* ResourceExtension::PrefabRoot(gf::ResourceComponent* resource, int assetId) {
    auto prefab =
        std::dynamic_pointer_cast<eng::Prefab>(LoadAssetSync(resource, assetId, gf::AssetType(typeid(eng::Prefab))));
    // The local shared pointer ends here, so the root stays valid only while something else, such
    // as the resource cache, holds the prefab.
    return prefab ? prefab->root() : nullptr;
}

void ResourceExtension::MissingComponent(int assetId, std::type_index type) {
    GameLog().Error("Asset {0} has no component {1}.", assetId, std::string(type.name()));
}

}  // namespace RKGame
