// SceneManager's loading and unloading of scene files.
#include <algorithm>

#include "engine/AtomicFile.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/PrefabLoader.h"
#include "engine/Scene.h"

namespace eng {
namespace {

// Applies before the name is joined to the scenes root: an absolute path would replace that root
// and '..' would climb out of it. Subfolders such as "Caves/Level1" pass, and the name is used as
// given, not tidied.
bool SafeSceneName(std::string_view name) {
    const std::filesystem::path p{std::string(name)};
    bool ok = !name.empty() && name.find('\0') == std::string_view::npos && !p.has_root_path();
    for (const auto& part : p) ok = ok && part != "..";
    if (!ok) Debug::LogError("SceneManager: refused scene name '" + std::string(name) + "'");
    return ok;
}

std::optional<PrefabLoader::SceneData> ReadScene(std::string_view name) {
    if (!SafeSceneName(name)) return std::nullopt;
    // The suffix is appended as text, so a dot in the name survives: "Level1.5" reads
    // "Level1.5.scene".
    const std::filesystem::path file = Player::Get().options().scenesRoot / (std::string(name) + ".scene");
    auto text = AtomicFile::Read(file);
    if (!text) {
        Debug::LogError("SceneManager: no scene '" + std::string(name) + "' at " + file.string());
        return std::nullopt;
    }
    auto data = PrefabLoader::ParseScene(*text, std::string(name) + ".scene");
    // A differing name inside the file only earns a warning, since the scene is registered under
    // the requested name. For "Caves/Level1" the file is expected to say "Level1".
    if (data && !data->name.empty() && data->name != std::filesystem::path(name).filename().string())
        Debug::LogWarning("SceneManager: " + file.string() + " calls itself '" + data->name + "'; loaded as '" +
                          std::string(name) + "'");
    return data;
}

bool RefuseDuplicate(std::string_view name) {
    if (!SceneManager::GetSceneByName(name)) return false;
    Debug::LogError("SceneManager: scene '" + std::string(name) + "' is already loaded");
    return true;
}

Scene* Activate(std::string_view name, PrefabLoader::SceneData& data, LoadSceneMode mode) {
    Player& p = Player::Get();
    if (mode == LoadSceneMode::Single) {
        // Pointers are collected first because UnloadScene erases from the list being walked.
        std::vector<Scene*> old;
        for (auto& s : p.scenes()) old.push_back(s.get());
        for (Scene* s : old) SceneManager::UnloadScene(s);
    } else if (RefuseDuplicate(name)) {
        return nullptr;
    }
    Scene* scene = SceneManager::CreateScene(std::string(name));
    if (!scene) return nullptr;
    // Done before the objects wake, so their start-up code already sees the new scene as active in
    // single mode. Listeners are told last, once the objects are attached and awake.
    if (mode == LoadSceneMode::Single || !p.activeScene()) p.set_activeScene(scene);
    PrefabLoader::AttachAndWake(data, *scene);
    SceneManager::NotifySceneLoaded(*scene);
    return scene;
}

// Queues async work that Pump advances at the end of each frame. A load requested in frame 10 is
// read at the end of frame 11 and activated at the end of frame 12; an unload requested in frame
// 10 destroys the scene at the end of that frame and completes at the end of frame 11.
struct SceneOps : PlayerService {
    struct Load {
        std::shared_ptr<AsyncOperation> op;
        std::string name;
        LoadSceneMode mode;
        int64_t frame;
        std::optional<PrefabLoader::SceneData> data;
        bool done = false;
    };
    struct Unload {
        std::shared_ptr<AsyncOperation> op;
        std::string name;
        int64_t frame;
        bool destroyed = false;
        bool done = false;
    };

    SceneOps() {
        Player::Get().AddSystem(FramePhase::EndOfFrame, [this] { Pump(); });
        // A direct UnloadScene or a single-mode load may remove a scene whose unload is still
        // queued. Marking the entry destroyed keeps Pump from unloading a newer scene of the same
        // name, and the operation still completes on a later frame.
        SceneManager::AddSceneUnloaded([this](const std::string& name) {
            for (auto& u : unloads)
                if (u->name == name && !u->destroyed) {
                    u->destroyed = true;
                    u->frame = Player::Get().time().frameCount;
                }
        });
    }

    void Pump() {
        const int64_t now = Player::Get().time().frameCount;
        // Snapshots: completion callbacks may start further loads.
        auto loadsNow = loads;
        // The snapshot copies pointers, not entries, so `done` and `frame` set here also show in
        // `loads`. Loads queued by a callback are not in the snapshot and wait for the next Pump.
        for (auto& l : loadsNow) {
            if (now <= l->frame) continue;
            if (!l->data) {
                l->data = ReadScene(l->name);
                if (!l->data) {
                    // A failed read completes the operation too, so nothing waits on it forever.
                    Finish(*l);
                    continue;
                }
                l->op->set_progress(0.9f);
                l->frame = now;  // objects wake on the next frame
            } else {
                Activate(l->name, *l->data, l->mode);
                Finish(*l);
            }
        }
        auto unloadsNow = unloads;
        for (auto& u : unloadsNow) {
            if (!u->destroyed) {
                if (Scene* s = SceneManager::GetSceneByName(u->name)) SceneManager::UnloadScene(s);
                u->destroyed = true;
                u->frame = now;
            } else if (now > u->frame) {
                u->done = true;
                u->op->Complete();
            }
        }
        // Finished entries are erased only now, after both loops, and newly queued ones stay
        // because their `done` is false.
        std::erase_if(loads, [](auto& l) { return l->done; });
        std::erase_if(unloads, [](auto& u) { return u->done; });
    }

    static void Finish(Load& l) {
        l.done = true;
        l.data.reset();
        l.op->Complete();
    }

    std::vector<std::shared_ptr<Load>> loads;
    std::vector<std::shared_ptr<Unload>> unloads;
};

std::shared_ptr<AsyncOperation> Completed() {
    auto op = std::make_shared<AsyncOperation>();
    op->Complete();
    return op;
}

}  // namespace

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    // Checked before reading, and the file read before anything is unloaded, so a bad load changes nothing.
    if (mode == LoadSceneMode::Additive && RefuseDuplicate(name)) return nullptr;
    auto data = ReadScene(name);
    if (!data) return nullptr;
    return Activate(name, *data, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Additive && RefuseDuplicate(name)) return Completed();
    auto& ops = Player::Get().Service<SceneOps>();
    auto load = std::make_shared<SceneOps::Load>();
    load->op = std::make_shared<AsyncOperation>();
    load->name = std::string(name);
    load->mode = mode;
    load->frame = Player::Get().time().frameCount;
    ops.loads.push_back(load);
    return load->op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    if (!GetSceneByName(name)) {
        Debug::LogError("SceneManager: cannot unload '" + std::string(name) + "': no such scene is loaded");
        return Completed();
    }
    if (sceneCount() == 1) {
        Debug::LogError("SceneManager: cannot unload '" + std::string(name) + "': it is the last loaded scene");
        return Completed();
    }
    auto& ops = Player::Get().Service<SceneOps>();
    // A repeated request shares the operation already queued. Once that entry is marked destroyed,
    // the name found above belongs to a newer scene, which needs an entry of its own.
    for (auto& u : ops.unloads)
        if (u->name == name && !u->destroyed) return u->op;
    auto unload = std::make_shared<SceneOps::Unload>();
    unload->op = std::make_shared<AsyncOperation>();
    unload->name = std::string(name);
    unload->frame = Player::Get().time().frameCount;
    ops.unloads.push_back(unload);
    return unload->op;
}

}  // namespace eng
