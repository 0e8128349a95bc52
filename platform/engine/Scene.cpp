/*
 * Keeps the player's list of loaded scenes and tells listeners about changes to it. The list, the
 * active scene and the persistent scene live in the Player, so they change with the current
 * player. CreateScene appends an empty scene without notifying anyone; whoever fills it calls
 * NotifySceneLoaded afterwards. UnloadScene destroys the objects, takes the scene off the list and
 * notifies by itself.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/SceneGraph.h"

namespace eng {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

namespace {
// Both lists draw ids from one counter, so an id names a single callback across the two and
// RemoveCallback can search both. Ids start at 1.
struct SceneCallbacks : PlayerService {
    int nextId = 1;
    std::vector<std::pair<int, SceneManager::SceneCallback>> loaded;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> unloaded;
};
}  // namespace

int SceneManager::AddSceneLoaded(SceneCallback cb) {
    auto& c = Player::Get().Service<SceneCallbacks>();
    c.loaded.emplace_back(c.nextId, std::move(cb));
    return c.nextId++;
}

int SceneManager::AddSceneUnloaded(std::function<void(const std::string&)> cb) {
    auto& c = Player::Get().Service<SceneCallbacks>();
    c.unloaded.emplace_back(c.nextId, std::move(cb));
    return c.nextId++;
}

void SceneManager::RemoveCallback(int id) {
    auto& c = Player::Get().Service<SceneCallbacks>();
    std::erase_if(c.loaded, [id](auto& e) { return e.first == id; });
    std::erase_if(c.unloaded, [id](auto& e) { return e.first == id; });
}

void SceneManager::NotifySceneLoaded(Scene& scene) {
    // A copy, so a callback may add or remove callbacks without upsetting the loop; one removed
    // during the loop is still called this time.
    auto callbacks = Player::Get().Service<SceneCallbacks>().loaded;
    for (auto& [id, cb] : callbacks) cb(scene);
}

void SceneManager::NotifySceneUnloaded(const std::string& name) {
    auto callbacks = Player::Get().Service<SceneCallbacks>().unloaded;
    for (auto& [id, cb] : callbacks) cb(name);
}

Scene* SceneManager::CreateScene(std::string name) {
    Player& p = Player::Get();
    if (GetSceneByName(name)) {
        Debug::LogError("a scene named " + name + " is already loaded");
        return nullptr;
    }
    auto scene = std::make_unique<Scene>();
    scene->name_ = std::move(name);
    Scene* raw = scene.get();
    p.scenes().push_back(std::move(scene));
    if (!p.activeScene()) p.set_activeScene(raw);
    return raw;
}

Scene* SceneManager::GetActiveScene() { return Player::Get().activeScene(); }

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->isLoaded() || scene == PersistentScene()) return false;
    Player::Get().set_activeScene(scene);
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& s : Player::Get().scenes())
        if (s->name() == name) return s.get();
    return nullptr;
}

int SceneManager::sceneCount() { return static_cast<int>(Player::Get().scenes().size()); }

Scene* SceneManager::GetSceneAt(int index) {
    auto& scenes = Player::Get().scenes();
    return index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[index].get() : nullptr;
}

Scene* SceneManager::PersistentScene() { return Player::Get().persistentScene(); }

void SceneManager::UnloadScene(Scene* scene) {
    Player& p = Player::Get();
    if (!scene || scene == p.persistentScene()) return;
    // Cleared first, so SetActiveScene refuses the scene while its objects are being destroyed.
    // The loop looks up the last root afresh each time and relies on DestroyObjectNow taking that
    // root off the list.
    scene->loaded_ = false;
    while (!scene->roots_.empty()) SceneGraph::DestroyObjectNow(scene->roots_.back().get());
    std::string name = scene->name_;
    auto& scenes = p.scenes();
    auto it = std::find_if(scenes.begin(), scenes.end(), [scene](auto& s) { return s.get() == scene; });
    // Holds the Scene until the function returns, so during the callbacks `scene` is off the list
    // but not yet freed.
    std::unique_ptr<Scene> owned;
    if (it != scenes.end()) {
        owned = std::move(*it);
        scenes.erase(it);
    }
    // With scenes A and B loaded and A active, unloading A makes B active.
    if (p.activeScene() == scene) p.set_activeScene(scenes.empty() ? nullptr : scenes.front().get());
    NotifySceneUnloaded(name);
}

}  // namespace eng
