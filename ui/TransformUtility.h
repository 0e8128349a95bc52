#pragma once
// World points to screen points and screen points into UI rectangles, through the scene camera and
// the UI camera that the playing procedure registers. Before that both are empty and the engine's
// conversions run without a camera (as for an overlay canvas).
#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {
class Camera;
class RectTransform;
}  // namespace eng

namespace RKGame {

class TransformUtility {
public:
    static inline eng::Ref<eng::Camera> ScenceCamera;  ///< the level's main camera
    static inline eng::Ref<eng::Camera> UGUICamera;    ///< the UI component's camera

    static eng::Vector2 WorldToScreenPoint(eng::Vector3 worldPoint);
    static eng::Vector2 WorldToScreenPoint(eng::Camera* camera, eng::Vector3 worldPoint);
    static bool ScreenPointToWorldPointInRectangle(const eng::RectTransform* rect, eng::Vector2 screenPoint,
                                                   eng::Vector3& worldPoint);
    static bool ScreenPointToWorldPointInRectangle(const eng::RectTransform* rect, eng::Vector2 screenPoint,
                                                   eng::Camera* camera, eng::Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(const eng::RectTransform* rect, eng::Vector2 screenPoint,
                                                   eng::Vector2& localPoint);
    static bool ScreenPointToLocalPointInRectangle(const eng::RectTransform* rect, eng::Vector2 screenPoint,
                                                   eng::Camera* camera, eng::Vector2& localPoint);
};

}  // namespace RKGame
