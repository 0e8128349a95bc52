#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.h"

namespace eng {

class GameObject;

/// A loaded scene: a named list of root objects.
class Scene {
public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    size_t rootCount() const { return roots_.size(); }

private:
    friend class GameObject;
    friend class Player;
    friend class SceneGraph;
    friend class SceneManager;
    friend class Transform;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool loaded_ = true;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    /// A new empty scene (additive); it becomes active if no other scene is.
    static Scene* CreateScene(std::string name);
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(std::string_view name);
    static int sceneCount();  ///< loaded scenes, without the one that survives unloads
    static Scene* GetSceneAt(int index);

    /// Loads "<scenes root>/<name>.scene" now. Single mode unloads every other scene first.
    static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Loads on the next frame; the operation completes once the scene's objects are awake.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Additive);
    /// Destroys a scene's objects at the end of the frame and completes on the next one.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    /// Destroys a scene and its objects now.
    static void UnloadScene(Scene* scene);

    using SceneCallback = std::function<void(Scene&)>;
    static int AddSceneLoaded(SceneCallback cb);
    static int AddSceneUnloaded(std::function<void(const std::string&)> cb);
    static void RemoveCallback(int id);

    /// The scene that DontDestroyOnLoad moves objects to.
    static Scene* PersistentScene();

    // Used by the loaders.
    static void NotifySceneLoaded(Scene& scene);
    static void NotifySceneUnloaded(const std::string& name);
};

}  // namespace eng
