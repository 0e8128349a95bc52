#pragma once
// The game camera's preset (offset from what it follows, fixed angles) and the tilt of world labels.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace RKGame {

struct CameraData {
    eng::Vector3 RelativePosition{0, 0, 0};
    eng::Vector3 EularAngle{0, 0, 0};  ///< world Euler angles in degrees

    static void Reflect(eng::StructReflector<CameraData>& r) {
        r.Field("RelativePosition", &CameraData::RelativePosition).Field("EularAngle", &CameraData::EularAngle);
    }
};

class PlayerCameraSetting : public eng::Component {
    ENG_TYPE(PlayerCameraSetting, eng::Component)

public:
    static void Reflect(eng::Reflector<PlayerCameraSetting>& r) {
        r.Field("GameCamera", &PlayerCameraSetting::GameCamera);
    }
    bool ReceivesUpdates() const override { return false; }

    CameraData GameCamera;
};

/// Keeps a world label turned toward the game camera.
class LookAtCamera : public eng::Component {
    ENG_TYPE(LookAtCamera, eng::Component)

public:
    static constexpr eng::Vector3 Angles{38.8f, 0, 0};
    void Refresh();

protected:
    void Start() override { Refresh(); }
};

}  // namespace RKGame
