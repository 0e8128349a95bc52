#pragma once
// The game's one resource manager: every load, the framework's or the game's, comes out of the
// engine's resources folder through it. Asynchronous loads run as per-frame routines, at most five
// at once, the rest waiting oldest first; every loaded object stays cached for the process.
// It sits on the application's root object beside the framework's base component. The bundle
// operations of the framework's interface (version lists, updates, resource groups, file systems) it
// refuses, as inherited.
#include <any>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/Resources.h"
#include "framework/ResourceBundles.h"
#include "framework/ResourceManager.h"

namespace RKGame {

/// One waiting asynchronous request.
class LoadAssetInfo {
public:
    LoadAssetInfo(std::string assetName, gf::AssetType assetType, int priority, float delaySeconds,
                  std::shared_ptr<gf::LoadAssetCallbacks> callbacks, std::any userData, std::string resourcesAssetName);

    const std::string& AssetName() const { return m_AssetName; }
    const gf::AssetType& AssetType() const { return m_AssetType; }
    int Priority() const { return m_Priority; }
    double StartTime() const { return m_StartTime; }  ///< real seconds since start-up, when queued
    float DelaySeconds() const { return m_DelaySeconds; }
    const std::shared_ptr<gf::LoadAssetCallbacks>& LoadAssetCallbacks() const { return m_LoadAssetCallbacks; }
    const std::any& UserData() const { return m_UserData; }
    const std::string& ResourcesAssetName() const { return m_ResourcesAssetName; }

private:
    std::string m_AssetName;
    gf::AssetType m_AssetType;
    int m_Priority;
    double m_StartTime;
    float m_DelaySeconds;
    std::shared_ptr<gf::LoadAssetCallbacks> m_LoadAssetCallbacks;
    std::any m_UserData;
    std::string m_ResourcesAssetName;
};

class PlinthResourceComponent : public eng::Component, public gf::IResourceManager, public gf::IResourceBundles {
    ENG_TYPE(PlinthResourceComponent, eng::Component)

public:
    static constexpr int DefaultPriority = 0;
    static constexpr int AssetsStringLength = 6;  ///< length of "Assets"
    static constexpr float LoadTimeoutSeconds = 10.0f;

    static void Reflect(eng::Reflector<PlinthResourceComponent>& r);
    ~PlinthResourceComponent() override;

    /// The path the resources folder is asked for: every "Assets/GameMain/Resources/" removed, cut
    /// before the last "."; null when it would leave the resources folder (absolute, "..", empty).
    static std::optional<std::string> ResourcesName(std::string_view assetName);
    /// The scene's name: after the last "/", without a trailing ".plinth".
    static std::string SceneName(std::string_view sceneAssetName);

    // Loads.
    using gf::IResourceBundles::GetBinaryPath;
    using gf::IResourceManager::LoadAsset;
    using gf::IResourceManager::LoadAssetSync;
    using gf::IResourceManager::LoadBinary;
    using gf::IResourceManager::LoadScene;
    using gf::IResourceManager::UnloadScene;

    gf::AssetPtr LoadAssetSync(const std::string& assetName, gf::AssetType assetType) override;
    void LoadAsset(const std::string& assetName, gf::AssetType assetType, int priority,
                   std::shared_ptr<gf::LoadAssetCallbacks> callbacks, const std::any& userData) override;
    /// Loaded objects stay cached: nothing is released.
    void UnloadAsset(const gf::AssetPtr&) override {}
    /// BinaryOnDisk for any usable name: the load itself tells whether it exists.
    gf::HasAssetResult HasAsset(const std::string& assetName) override;
    /// Reports before returning; a file with the name's own extension is preferred.
    void LoadBinary(const std::string& binaryAssetName, std::shared_ptr<gf::LoadBinaryCallbacks> callbacks,
                    const std::any& userData) override;
    std::string GetBinaryPath(const std::string& binaryAssetName) override;
    /// Additive; the old scenes stay until unloaded separately.
    void LoadScene(const std::string& sceneAssetName, int priority, std::shared_ptr<gf::LoadSceneCallbacks> callbacks,
                   const std::any& userData) override;
    /// Synchronous; the handler runs before the call returns.
    void UnloadScene(const std::string& sceneAssetName, std::shared_ptr<gf::UnloadSceneCallbacks> callbacks,
                     const std::any& userData) override;

    const std::string& ReadOnlyPath() const override { return m_ReadOnlyPath; }
    const std::string& ReadWritePath() const override { return m_ReadWritePath; }
    void SetReadOnlyPath(const std::string& path) override;
    void SetReadWritePath(const std::string& path) override;

    gf::AssetPtr GetCachedAsset(const std::string& assetName) const;
    bool HasCachedAsset(const std::string& assetName) const;

    int LoadingCount() const { return mCurLoadCount; }  ///< load routines in flight
    int WaitingCount() const { return int(mWaitLoadDic.size()); }
    int PendingSceneLoadCount() const { return int(m_LoadSceneInfos.size()); }

    /// Replaces how the resources folder is asked for an asynchronous load (the engine's by default).
    using AsyncLoader =
        std::function<std::shared_ptr<eng::ResourceRequest>(const std::string& resourcesName, std::type_index type)>;
    void SetAsyncLoader(AsyncLoader loader) { asyncLoader_ = std::move(loader); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct LoadSceneInfo {
        std::shared_ptr<eng::AsyncOperation> m_AsyncOperation;
        std::string m_SceneAssetName;
        int m_Priority;
        double m_StartTime;
        std::shared_ptr<gf::LoadSceneCallbacks> m_LoadSceneCallbacks;
        std::any m_UserData;
    };

    eng::Routine LoadAssetRoutine(LoadAssetInfo info);
    void OnLoadFinishAndCheckNext();
    std::shared_ptr<eng::ResourceRequest> StartEngineLoad(const std::string& resourcesName, std::type_index type);

    bool m_EnableCachedAssets = true;
    float m_MinLoadAssetRandomDelaySeconds = 0;
    float m_MaxLoadAssetRandomDelaySeconds = 0;
    std::string m_ReadOnlyPath;
    std::string m_ReadWritePath;
    std::unordered_map<std::string, gf::AssetPtr> m_CachedAssets;
    std::list<LoadSceneInfo> m_LoadSceneInfos;
    int mCurLoadCount = 0;
    int mMaxLoadCount = 5;
    std::deque<LoadAssetInfo> mWaitLoadDic;
    bool startingWaiting_ = false;
    bool registered_ = false;
    AsyncLoader asyncLoader_;
};

/// Registers the resource manager's component type, so the launch scene can name it.
void RegisterAssetTypes();

}  // namespace RKGame
