/*
 * Caches two cameras for mapping points between their worlds, and wraps a reachability query and a
 * delayed callback.
 */
#include "data/Utils.h"

#include "engine/GameObject.h"
#include "engine/input/Device.h"
#include "engine/render/Camera.h"
#include "shell/NetworkCheck.h"

namespace RKGame {
namespace {
// A failed lookup leaves the cache empty, so the next call searches again.
eng::Camera* Cached(eng::Ref<eng::Camera>& cache, const char* objectName) {
    if (!cache) {
        eng::GameObject* go = eng::GameObject::Find(objectName);
        cache = eng::Ref<eng::Camera>(go ? go->GetComponent<eng::Camera>() : nullptr);
    }
    return cache.get();
}
eng::Ref<eng::Camera> g_game, g_ui;
}  // namespace

bool Utils::CheckNetworkOk() { return NetworkCheck::IsReachable(); }

eng::Camera* Utils::cameraGame() { return Cached(g_game, "Camera_game"); }
eng::Camera* Utils::cameraUI() { return Cached(g_ui, "UI Camera"); }

eng::Vector3 Utils::WorldToUIPosition(eng::Vector3 worldPos) {
    eng::Camera* game = cameraGame();
    eng::Camera* ui = cameraUI();
    // Without both cameras the point comes back unconverted.
    if (!game || !ui) return worldPos;
    return ui->ScreenToWorldPoint(game->WorldToScreenPoint(worldPos));
}

// The action is taken by value, so the coroutine keeps its own copy while it waits.
eng::Routine Utils::DelayAction(std::function<void()> action, float delayTime) {
    co_await eng::WaitSeconds(delayTime);
    if (action) action();
}

}  // namespace RKGame
