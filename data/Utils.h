#pragma once
// The network check, the game and UI cameras (looked up once), and a delayed action.
#include <functional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace eng {
class Camera;
}

namespace RKGame {

class Utils {
public:
    static bool CheckNetworkOk();
    /// The camera on "Camera_game" / "UI Camera"; looked up again once the cached one is gone.
    static eng::Camera* cameraGame();
    static eng::Camera* cameraUI();
    /// A world point seen by the game camera, placed in the world of the UI camera.
    static eng::Vector3 WorldToUIPosition(eng::Vector3 worldPos);
    /// Waits `delayTime` seconds of game time, then runs the action (start it on a component).
    static eng::Routine DelayAction(std::function<void()> action, float delayTime);
};

}  // namespace RKGame
