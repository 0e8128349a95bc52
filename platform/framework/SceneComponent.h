#pragma once
// Scene loads and unloads through the resource manager, the names of the scenes in each stage, and
// the scene events (load success, failure, update, dependency asset; unload success, failure).
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/ResourceManager.h"

namespace gf {

class SceneComponent : public FrameworkComponent {
    ENG_TYPE(SceneComponent, FrameworkComponent)

public:
    /// "Assets/GameMain/Scenes/Main.plinth" gives "Main"; "" for a name that is not a scene asset.
    static std::string GetSceneName(std::string_view sceneAssetName);

    bool SceneIsLoaded(std::string_view sceneAssetName) const { return Contains(loaded_, sceneAssetName); }
    bool SceneIsLoading(std::string_view sceneAssetName) const { return Contains(loading_, sceneAssetName); }
    bool SceneIsUnloading(std::string_view sceneAssetName) const { return Contains(unloading_, sceneAssetName); }
    const std::vector<std::string>& GetLoadedSceneAssetNames() const { return loaded_; }
    const std::vector<std::string>& GetLoadingSceneAssetNames() const { return loading_; }
    const std::vector<std::string>& GetUnloadingSceneAssetNames() const { return unloading_; }

    /// Added beside the scenes loaded already. Refused with an error for a name that is not a scene
    /// asset or a scene that is loading, loaded or unloading.
    void LoadScene(const std::string& sceneAssetName, int priority = 0, std::any userData = {});
    void LoadScene(const std::string& sceneAssetName, std::any userData) {
        LoadScene(sceneAssetName, 0, std::move(userData));
    }
    /// Refused with an error unless the scene is loaded (and not unloading).
    void UnloadScene(const std::string& sceneAssetName, std::any userData = {});

protected:
    void OnDestroy() override;

private:
    /// Logs and answers true while the scene is being loaded or unloaded.
    bool RefuseWhileBusy(const std::string& sceneAssetName) const;
    static bool Contains(const std::vector<std::string>& v, std::string_view s);
    static void Remove(std::vector<std::string>& v, std::string_view s);
    std::shared_ptr<LoadSceneCallbacks> LoadCallbacks();
    std::shared_ptr<UnloadSceneCallbacks> UnloadCallbacks();

    std::vector<std::string> loaded_, loading_, unloading_;
    std::shared_ptr<LoadSceneCallbacks> loadCallbacks_;
    std::shared_ptr<UnloadSceneCallbacks> unloadCallbacks_;
};

}  // namespace gf
