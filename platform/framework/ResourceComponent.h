#pragma once
// The framework's resource component: checks asset names and hands loads to the resource manager
// in use (the base component's).
#include <any>
#include <memory>
#include <string>

#include "framework/FrameworkComponent.h"
#include "framework/ResourceManager.h"

namespace gf {

class ResourceComponent : public FrameworkComponent {
    ENG_TYPE(ResourceComponent, FrameworkComponent)

public:
    static constexpr int DefaultPriority = 0;

    /// The base component's manager, or null.
    IResourceManager* ResourceManager() const;

    /// An empty name or one outside "Assets/" is refused with an error and no handler runs;
    /// otherwise the request goes to the manager unchanged.
    void LoadAsset(const std::string& assetName, AssetType assetType, int priority,
                   std::shared_ptr<LoadAssetCallbacks> callbacks, const std::any& userData);
    void LoadAsset(const std::string& assetName, std::shared_ptr<LoadAssetCallbacks> callbacks) {
        LoadAsset(assetName, std::nullopt, DefaultPriority, std::move(callbacks), {});
    }
    void LoadAsset(const std::string& assetName, AssetType assetType, std::shared_ptr<LoadAssetCallbacks> callbacks) {
        LoadAsset(assetName, assetType, DefaultPriority, std::move(callbacks), {});
    }
    void LoadAsset(const std::string& assetName, int priority, std::shared_ptr<LoadAssetCallbacks> callbacks) {
        LoadAsset(assetName, std::nullopt, priority, std::move(callbacks), {});
    }
    void LoadAsset(const std::string& assetName, std::shared_ptr<LoadAssetCallbacks> callbacks,
                   const std::any& userData) {
        LoadAsset(assetName, std::nullopt, DefaultPriority, std::move(callbacks), userData);
    }
    void LoadAsset(const std::string& assetName, AssetType assetType, int priority,
                   std::shared_ptr<LoadAssetCallbacks> callbacks) {
        LoadAsset(assetName, assetType, priority, std::move(callbacks), {});
    }
    void LoadAsset(const std::string& assetName, AssetType assetType, std::shared_ptr<LoadAssetCallbacks> callbacks,
                   const std::any& userData) {
        LoadAsset(assetName, assetType, DefaultPriority, std::move(callbacks), userData);
    }
    void LoadAsset(const std::string& assetName, int priority, std::shared_ptr<LoadAssetCallbacks> callbacks,
                   const std::any& userData) {
        LoadAsset(assetName, std::nullopt, priority, std::move(callbacks), userData);
    }

    void UnloadAsset(const AssetPtr& asset);
    /// NotExist for an empty name or when there is no manager.
    HasAssetResult HasAsset(const std::string& assetName);
    void LoadBinary(const std::string& binaryAssetName, std::shared_ptr<LoadBinaryCallbacks> callbacks,
                    const std::any& userData = {});

protected:
    /// Gives the manager the engine's packaged-data folder and the user data folder.
    void Start() override;
};

}  // namespace gf
