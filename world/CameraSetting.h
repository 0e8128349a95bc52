#pragma once
// The game camera's preset (offset from what it follows, fixed angles) and the tilt of world labels.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace eng {
class Camera;
class TextLabel3D;
}  // namespace eng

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

/// Keeps a world label's text wholly on screen: near an edge of the main camera's view it slides
/// inward, at most half its width, and back home elsewhere; while the point it labels is out of view
/// it is not drawn.
class LabelInView : public eng::Component {
    ENG_TYPE(LabelInView, eng::Component)

public:
    static void Reflect(eng::Reflector<LabelInView>& r) { r.Field("margin", &LabelInView::margin); }

    float margin = 0.02f;  ///< kept free at the screen's sides, in parts of its width

    /// The label's width in world units as drawn (one line); 0 without fonts or text.
    static float TextWidth(const eng::TextLabel3D& label);
    void Place(const eng::Camera& camera);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    eng::Vector3 home_{0, 0, 0};  ///< the local position it slides from
    std::string measured_;
    float width_ = 0;
};

}  // namespace RKGame
