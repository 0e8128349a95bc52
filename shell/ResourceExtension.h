#pragma once
// Loading by asset id: the id's project path comes from the asset table, the load goes to the
// framework's resource component (asynchronous) or the resource manager in use (synchronous).
#include <any>
#include <memory>
#include <type_traits>
#include <typeindex>

#include "engine/Asset.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "framework/ResourceComponent.h"
#include "framework/ResourceManager.h"

namespace RKGame {

class ResourceExtension {
public:
    static constexpr int DefaultPriority = 0;

    /// The component's answer for the id's project path; NotExist (with an error) for an unknown id.
    static gf::HasAssetResult HasAsset(gf::ResourceComponent* resource, int assetId);

    /// Asynchronous load of the id's project path. An unknown id or an unusable path logs an error
    /// and reports to the failure handler (NotExist) before returning.
    static void LoadAsset(gf::ResourceComponent* resource, int assetId, gf::AssetType assetType, int priority,
                          std::shared_ptr<gf::LoadAssetCallbacks> callbacks, const std::any& userData);
    static void LoadAsset(gf::ResourceComponent* resource, int assetId, int priority,
                          std::shared_ptr<gf::LoadAssetCallbacks> callbacks) {
        LoadAsset(resource, assetId, std::nullopt, priority, std::move(callbacks), {});
    }
    static void LoadAsset(gf::ResourceComponent* resource, int assetId, gf::AssetType assetType,
                          std::shared_ptr<gf::LoadAssetCallbacks> callbacks) {
        LoadAsset(resource, assetId, assetType, DefaultPriority, std::move(callbacks), {});
    }
    static void LoadAsset(gf::ResourceComponent* resource, int assetId,
                          std::shared_ptr<gf::LoadAssetCallbacks> callbacks, const std::any& userData = {}) {
        LoadAsset(resource, assetId, std::nullopt, DefaultPriority, std::move(callbacks), userData);
    }
    static void LoadAsset(gf::ResourceComponent* resource, int assetId, gf::AssetType assetType, int priority,
                          std::shared_ptr<gf::LoadAssetCallbacks> callbacks) {
        LoadAsset(resource, assetId, assetType, priority, std::move(callbacks), {});
    }
    static void LoadAsset(gf::ResourceComponent* resource, int assetId, gf::AssetType assetType,
                          std::shared_ptr<gf::LoadAssetCallbacks> callbacks, const std::any& userData) {
        LoadAsset(resource, assetId, assetType, DefaultPriority, std::move(callbacks), userData);
    }
    static void LoadAsset(gf::ResourceComponent* resource, int assetId, int priority,
                          std::shared_ptr<gf::LoadAssetCallbacks> callbacks, const std::any& userData) {
        LoadAsset(resource, assetId, std::nullopt, priority, std::move(callbacks), userData);
    }

    /// Synchronous load of the id's project path as `type` (nullopt: any) through the manager in use;
    /// null when the id is unknown (warning) or nothing loads.
    static gf::AssetPtr LoadAssetSync(gf::ResourceComponent* resource, int assetId, gf::AssetType type);

    /// Typed synchronous load. An asset type gives a shared asset; GameObject gives the prefab's root
    /// and a component type the root's component (both owned by the resource cache, not to be kept).
    template <class T>
    static auto LoadAssetSync(gf::ResourceComponent* resource, int assetId) {
        if constexpr (std::is_base_of_v<eng::Asset, T>) {
            return std::dynamic_pointer_cast<T>(LoadAssetSync(resource, assetId, gf::AssetType(typeid(T))));
        } else if constexpr (std::is_same_v<T, eng::GameObject>) {
            return PrefabRoot(resource, assetId);
        } else {
            static_assert(std::is_base_of_v<eng::Component, T>, "load assets, prefab roots or their components");
            eng::GameObject* root = PrefabRoot(resource, assetId);
            T* component = root ? root->GetComponent<T>() : nullptr;
            if (root && !component) MissingComponent(assetId, typeid(T));
            return component;
        }
    }

private:
    static eng::GameObject* PrefabRoot(gf::ResourceComponent* resource, int assetId);
    static void MissingComponent(int assetId, std::type_index type);
};

}  // namespace RKGame
