#pragma once
// A component on a graphic or on one of its ancestors that can refuse pointer hits at some screen
// points (a mask outside its rectangle, an image where it is transparent).
#include "engine/Math.h"

namespace eng {

class Camera;

class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    /// `eventCamera` is null for overlay canvases.
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const = 0;
};

}  // namespace eng
