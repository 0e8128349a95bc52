#include "world/GameManager.h"

#include "engine/render/Camera.h"

namespace RKGame {
namespace {
eng::Ref<GameManager>& current() {
    static eng::Ref<GameManager> instance;
    return instance;
}
}  // namespace

GameManager* GameManager::Instance() { return current().get(); }

void GameManager::Reflect(eng::Reflector<GameManager>& r) { r.Field("mainCamera", &GameManager::mainCamera); }

void GameManager::Awake() { current() = eng::Ref<GameManager>(this); }

void GameManager::OnDestroy() {
    if (current().get() == this) current().reset();
}

}  // namespace RKGame
