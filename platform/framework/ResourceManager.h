#pragma once
// What the framework asks of a resource manager, and the callback records it answers through.
// The game supplies the manager; the framework's components take the one the base component hands
// out.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>

#include "engine/Asset.h"

namespace gf {

enum class LoadResourceStatus : int32_t {
    Success = 0,
    NotExist = 1,
    NotReady = 2,
    DependencyAssetError = 3,
    TypeError = 4,
    AssetError = 5,
};

enum class HasAssetResult : int32_t {
    NotExist = 0,
    NotReady = 1,
    AssetOnDisk = 2,
    AssetOnFileSystem = 3,
    BinaryOnDisk = 4,
    BinaryOnFileSystem = 5,
};

inline const char* StatusName(LoadResourceStatus s) {
    switch (s) {
        case LoadResourceStatus::Success: return "Success";
        case LoadResourceStatus::NotExist: return "NotExist";
        case LoadResourceStatus::NotReady: return "NotReady";
        case LoadResourceStatus::DependencyAssetError: return "DependencyAssetError";
        case LoadResourceStatus::TypeError: return "TypeError";
        case LoadResourceStatus::AssetError: return "AssetError";
    }
    return "Unknown";
}

/// The framework's own notion of where resources come from; answered by the manager.
enum class ResourceMode : int32_t { Unspecified = 0, Package = 1, Updatable = 2, UpdatableWhilePlaying = 3 };

using AssetPtr = std::shared_ptr<eng::Asset>;
/// No type: the asset is loaded as whatever its file holds.
using AssetType = std::optional<std::type_index>;

struct LoadAssetCallbacks {
    std::function<void(const std::string& assetName, const AssetPtr& asset, float duration, const std::any& userData)>
        success;
    std::function<void(const std::string& assetName, LoadResourceStatus status, const std::string& errorMessage,
                       const std::any& userData)>
        failure;
    std::function<void(const std::string& assetName, float progress, const std::any& userData)> update;
    std::function<void(const std::string& assetName, const std::string& dependencyAssetName, int loadedCount,
                       int totalCount, const std::any& userData)>
        dependency;
};

struct LoadBinaryCallbacks {
    /// The bytes are valid during the call only.
    std::function<void(const std::string& binaryAssetName, std::span<const uint8_t> bytes, float duration,
                       const std::any& userData)>
        success;
    std::function<void(const std::string& binaryAssetName, LoadResourceStatus status, const std::string& errorMessage,
                       const std::any& userData)>
        failure;
};

struct LoadSceneCallbacks {
    std::function<void(const std::string& sceneAssetName, float duration, const std::any& userData)> success;
    std::function<void(const std::string& sceneAssetName, LoadResourceStatus status, const std::string& errorMessage,
                       const std::any& userData)>
        failure;
    std::function<void(const std::string& sceneAssetName, float progress, const std::any& userData)> update;
    std::function<void(const std::string& sceneAssetName, const std::string& dependencyAssetName, int loadedCount,
                       int totalCount, const std::any& userData)>
        dependency;
};

struct UnloadSceneCallbacks {
    std::function<void(const std::string& sceneAssetName, const std::any& userData)> success;
    std::function<void(const std::string& sceneAssetName, const std::any& userData)> failure;
};

/// Callback records are shared: one record serves many requests, and a request keeps its record
/// alive until it reports. A null record is "no callbacks". An implementation overrides the full
/// forms and brings the short ones back into scope with `using IResourceManager::LoadAsset;` (and
/// LoadBinary, LoadScene, UnloadScene).
class IResourceManager {
public:
    virtual ~IResourceManager() = default;

    // Synchronous loads first: untyped, and typed through the template below.
    virtual AssetPtr LoadAssetSync(const std::string& assetName, AssetType assetType) = 0;
    template <class T>
    std::shared_ptr<T> LoadAssetSync(const std::string& assetName) {
        return std::dynamic_pointer_cast<T>(LoadAssetSync(assetName, AssetType(typeid(T))));
    }

    /// Asynchronous load; the handlers may run before the call returns.
    virtual void LoadAsset(const std::string& assetName, AssetType assetType, int priority,
                           std::shared_ptr<LoadAssetCallbacks> callbacks, const std::any& userData) = 0;
    void LoadAsset(const std::string& assetName, std::shared_ptr<LoadAssetCallbacks> callbacks) {
        LoadAsset(assetName, std::nullopt, 0, std::move(callbacks), {});
    }
    void LoadAsset(const std::string& assetName, AssetType assetType, std::shared_ptr<LoadAssetCallbacks> callbacks) {
        LoadAsset(assetName, assetType, 0, std::move(callbacks), {});
    }
    void LoadAsset(const std::string& assetName, int priority, std::shared_ptr<LoadAssetCallbacks> callbacks) {
        LoadAsset(assetName, std::nullopt, priority, std::move(callbacks), {});
    }
    void LoadAsset(const std::string& assetName, std::shared_ptr<LoadAssetCallbacks> callbacks,
                   const std::any& userData) {
        LoadAsset(assetName, std::nullopt, 0, std::move(callbacks), userData);
    }
    void LoadAsset(const std::string& assetName, AssetType assetType, int priority,
                   std::shared_ptr<LoadAssetCallbacks> callbacks) {
        LoadAsset(assetName, assetType, priority, std::move(callbacks), {});
    }
    void LoadAsset(const std::string& assetName, AssetType assetType, std::shared_ptr<LoadAssetCallbacks> callbacks,
                   const std::any& userData) {
        LoadAsset(assetName, assetType, 0, std::move(callbacks), userData);
    }
    void LoadAsset(const std::string& assetName, int priority, std::shared_ptr<LoadAssetCallbacks> callbacks,
                   const std::any& userData) {
        LoadAsset(assetName, std::nullopt, priority, std::move(callbacks), userData);
    }

    /// Releasing may keep the asset cached; the manager decides.
    virtual void UnloadAsset(const AssetPtr& asset) = 0;

    virtual HasAssetResult HasAsset(const std::string& assetName) = 0;

    /// Raw bytes of a binary (text) asset.
    virtual void LoadBinary(const std::string& binaryAssetName, std::shared_ptr<LoadBinaryCallbacks> callbacks,
                            const std::any& userData) = 0;
    void LoadBinary(const std::string& binaryAssetName, std::shared_ptr<LoadBinaryCallbacks> callbacks) {
        LoadBinary(binaryAssetName, std::move(callbacks), {});
    }
    /// The file a binary asset is read from.
    virtual std::string GetBinaryPath(const std::string& binaryAssetName) = 0;

    virtual void LoadScene(const std::string& sceneAssetName, int priority,
                           std::shared_ptr<LoadSceneCallbacks> callbacks, const std::any& userData) = 0;
    void LoadScene(const std::string& sceneAssetName, std::shared_ptr<LoadSceneCallbacks> callbacks) {
        LoadScene(sceneAssetName, 0, std::move(callbacks), {});
    }
    void LoadScene(const std::string& sceneAssetName, int priority, std::shared_ptr<LoadSceneCallbacks> callbacks) {
        LoadScene(sceneAssetName, priority, std::move(callbacks), {});
    }
    void LoadScene(const std::string& sceneAssetName, std::shared_ptr<LoadSceneCallbacks> callbacks,
                   const std::any& userData) {
        LoadScene(sceneAssetName, 0, std::move(callbacks), userData);
    }

    virtual void UnloadScene(const std::string& sceneAssetName, std::shared_ptr<UnloadSceneCallbacks> callbacks,
                             const std::any& userData) = 0;
    void UnloadScene(const std::string& sceneAssetName, std::shared_ptr<UnloadSceneCallbacks> callbacks) {
        UnloadScene(sceneAssetName, std::move(callbacks), {});
    }

    virtual const std::string& ReadOnlyPath() const = 0;
    virtual const std::string& ReadWritePath() const = 0;
    virtual void SetReadOnlyPath(const std::string& path) = 0;
    virtual void SetReadWritePath(const std::string& path) = 0;

    virtual ResourceMode GetResourceMode() const { return ResourceMode::Unspecified; }
    virtual void SetResourceMode(ResourceMode) {}
    virtual const std::string* CurrentVariant() const { return nullptr; }
    virtual void SetCurrentVariant(const std::string*) {}
    virtual int LoadWaitingAssetCount() const { return 0; }
};

}  // namespace gf
