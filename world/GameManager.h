#pragma once
// The level driver of the game scene. Only what the shell and the screens reach for exists so far.
#include <optional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {
class Camera;
}

namespace RKGame {

class UIMainForm;
class UIFloatForm;
class PlayerBuffHelper;

enum class GameState { Prepare = 0, Playing = 1, Success = 2, Guide = 3 };

class GameManager : public eng::Component {
    ENG_TYPE(GameManager, eng::Component)

public:
    /// The driver of the loaded game scene, or null when none is loaded.
    static GameManager* Instance();

    static void Reflect(eng::Reflector<GameManager>& r);

    eng::Ref<UIMainForm> mainform;
    eng::Ref<UIFloatForm> floatForm;
    eng::Ref<eng::Camera> mainCamera;
    PlayerBuffHelper* playerBuffHelper = nullptr;

    GameState gameState() const { return gameState_; }
    void SetGameState(GameState state) { gameState_ = state; }

    /// Puts the boss on the vehicle in use, or takes him off.
    void ChangeTransportation() {}
    /// Rebuilds the boss, at `position` or where he stands.
    void InitPlayer(std::optional<eng::Vector3> position = std::nullopt) { (void)position; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    GameState gameState_ = GameState::Prepare;
};

}  // namespace RKGame
