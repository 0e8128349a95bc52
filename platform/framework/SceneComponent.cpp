/*
 * Loads and unloads scenes through the resource manager and keeps their asset names in lists by
 * stage. LoadScene and UnloadScene check a request against those lists, record the name as busy
 * and hand the work over; the shared callbacks later move the name on and fire the matching
 * framework event. A scene being unloaded stands in both the loaded and the unloading list until
 * the answer comes, so a failed unload leaves it loaded.
 */
#include "framework/SceneComponent.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkEvents.h"
#include "framework/Log.h"

namespace gf {
namespace {
constexpr std::string_view kSceneExtension = ".plinth";
}

std::string SceneComponent::GetSceneName(std::string_view sceneAssetName) {
    // A bare ".plinth" is refused by the size test. "Assets/.plinth" passes it, is cut to
    // "Assets/" and then to "", which LoadScene also treats as invalid.
    if (sceneAssetName.size() <= kSceneExtension.size() || !sceneAssetName.ends_with(kSceneExtension)) return {};
    std::string_view s = sceneAssetName.substr(0, sceneAssetName.size() - kSceneExtension.size());
    const size_t slash = s.rfind('/');
    if (slash != std::string_view::npos) s.remove_prefix(slash + 1);
    return std::string(s);
}

bool SceneComponent::Contains(const std::vector<std::string>& v, std::string_view s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Erases the first match and does nothing for an absent name. One erase is enough because a name
// is not entered twice in a list.
void SceneComponent::Remove(std::vector<std::string>& v, std::string_view s) {
    auto it = std::find(v.begin(), v.end(), s);
    if (it != v.end()) v.erase(it);
}

// Built on first use and then shared by later loads, so nothing about a single load may be
// captured here; the name and user data arrive as arguments. The component is reached through a
// Ref tested at each answer, and the events go out even if it is gone.
std::shared_ptr<LoadSceneCallbacks> SceneComponent::LoadCallbacks() {
    if (loadCallbacks_) return loadCallbacks_;
    auto cb = std::make_shared<LoadSceneCallbacks>();
    eng::Ref<SceneComponent> self(this);
    cb->success = [self](const std::string& name, float duration, const std::any& data) {
        if (SceneComponent* c = self.get()) {
            Remove(c->loading_, name);
            if (!Contains(c->loaded_, name)) c->loaded_.push_back(name);
            // While the launch scene is the active one, a scene loaded beside it takes over.
            eng::Scene* active = eng::SceneManager::GetActiveScene();
            // If some other scene is active already, the newly loaded one leaves it so. The lookup
            // goes by the short name, hence GetSceneName.
            if (active && c->gameObject() && active == c->gameObject()->scene())
                if (eng::Scene* loaded = eng::SceneManager::GetSceneByName(GetSceneName(name)))
                    eng::SceneManager::SetActiveScene(loaded);
        }
        // Fired after the lists are updated, so a handler that asks SceneIsLoaded gets the new
        // state.
        FireFrameworkEvent(nullptr, LoadSceneSuccessEventArgs::Create(name, duration, data));
    };
    cb->failure = [self](const std::string& name, LoadResourceStatus status, const std::string& error,
                         const std::any& data) {
        // The name leaves the loading list without entering the loaded one, which lets LoadScene
        // be tried again.
        if (SceneComponent* c = self.get()) Remove(c->loading_, name);
        const std::string message =
            Text::Format("Scene '{0}' did not load ({1}): {2}", name, StatusName(status), error);
        Log::Warning(message);
        FireFrameworkEvent(nullptr, LoadSceneFailureEventArgs::Create(name, message, data));
    };
    cb->update = [](const std::string& name, float progress, const std::any& data) {
        FireFrameworkEvent(nullptr, LoadSceneUpdateEventArgs::Create(name, progress, data));
    };
    cb->dependency = [](const std::string& name, const std::string& dependency, int loaded, int total,
                        const std::any& data) {
        FireFrameworkEvent(nullptr, LoadSceneDependencyAssetEventArgs::Create(name, dependency, loaded, total, data));
    };
    return loadCallbacks_ = cb;
}

std::shared_ptr<UnloadSceneCallbacks> SceneComponent::UnloadCallbacks() {
    if (unloadCallbacks_) return unloadCallbacks_;
    auto cb = std::make_shared<UnloadSceneCallbacks>();
    eng::Ref<SceneComponent> self(this);
    cb->success = [self](const std::string& name, const std::any& data) {
        if (SceneComponent* c = self.get()) {
            Remove(c->unloading_, name);
            Remove(c->loaded_, name);
        }
        FireFrameworkEvent(nullptr, UnloadSceneSuccessEventArgs::Create(name, data));
    };
    cb->failure = [self](const std::string& name, const std::any& data) {
        // The name stays in loaded_, so the unload can be asked for again.
        if (SceneComponent* c = self.get()) Remove(c->unloading_, name);
        Log::Warning("Scene '{0}' did not unload.", name);
        FireFrameworkEvent(nullptr, UnloadSceneFailureEventArgs::Create(name, data));
    };
    return unloadCallbacks_ = cb;
}

// Both callers ask this before they look at loaded_: a scene being unloaded is still listed there,
// and UnloadScene would otherwise start a second unload.
bool SceneComponent::RefuseWhileBusy(const std::string& sceneAssetName) const {
    if (SceneIsUnloading(sceneAssetName)) {
        Log::Error("Scene '{0}' is unloading.", sceneAssetName);
        return true;
    }
    if (SceneIsLoading(sceneAssetName)) {
        Log::Error("Scene '{0}' is loading already.", sceneAssetName);
        return true;
    }
    return false;
}

void SceneComponent::LoadScene(const std::string& sceneAssetName, int priority, std::any userData) {
    if (sceneAssetName.empty()) {
        Log::Error("Scene asset name is invalid.");
        return;
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (sceneAssetName.rfind("Assets/", 0) != 0 || GetSceneName(sceneAssetName).empty()) {
        Log::Error("Scene asset name '{0}' is invalid.", sceneAssetName);
        return;
    }
    if (RefuseWhileBusy(sceneAssetName)) return;
    if (SceneIsLoaded(sceneAssetName)) {
        Log::Error("Scene '{0}' is loaded already.", sceneAssetName);
        return;
    }
    IResourceManager* m = ResourceManagerInUse("Scene component");
    if (!m) return;
    // Entered before the call, so that an answer arriving inside it finds the name to remove.
    // Entered afterwards, the name would stay busy and block later requests.
    loading_.push_back(sceneAssetName);
    m->LoadScene(sceneAssetName, priority, LoadCallbacks(), userData);
}

void SceneComponent::UnloadScene(const std::string& sceneAssetName, std::any userData) {
    if (sceneAssetName.empty()) {
        Log::Error("Scene asset name is invalid.");
        return;
    }
    if (RefuseWhileBusy(sceneAssetName)) return;
    if (!SceneIsLoaded(sceneAssetName)) {
        Log::Error("Scene '{0}' is not loaded.", sceneAssetName);
        return;
    }
    IResourceManager* m = ResourceManagerInUse("Scene component");
    if (!m) return;
    // Recorded before the call for the same reason as in LoadScene; loaded_ is left alone until
    // success.
    unloading_.push_back(sceneAssetName);
    m->UnloadScene(sceneAssetName, UnloadCallbacks(), userData);
}

void SceneComponent::OnDestroy() {
    loaded_.clear();
    loading_.clear();
    unloading_.clear();
    FrameworkComponent::OnDestroy();
}

}  // namespace gf
