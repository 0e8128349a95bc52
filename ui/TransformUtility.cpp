/*
 * Converts between world, screen and UI rectangle coordinates by forwarding to the engine's
 * RectTransformUtility. The short overloads supply a shared camera, the scene camera for world
 * points and the UI camera for rectangles, and then call the overload that takes one. The shared
 * references are read at each call, so a newly registered camera counts from the next conversion
 * on.
 */
#include "ui/TransformUtility.h"

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace RKGame {

eng::Vector2 TransformUtility::WorldToScreenPoint(eng::Vector3 worldPoint) {
    return WorldToScreenPoint(ScenceCamera.get(), worldPoint);
}

eng::Vector2 TransformUtility::WorldToScreenPoint(eng::Camera* camera, eng::Vector3 worldPoint) {
    return eng::RectTransformUtility::WorldToScreenPoint(camera, worldPoint);
}

bool TransformUtility::ScreenPointToWorldPointInRectangle(const eng::RectTransform* rect, eng::Vector2 screenPoint,
                                                          eng::Vector3& worldPoint) {
    return ScreenPointToWorldPointInRectangle(rect, screenPoint, UGUICamera.get(), worldPoint);
}

bool TransformUtility::ScreenPointToWorldPointInRectangle(const eng::RectTransform* rect, eng::Vector2 screenPoint,
                                                          eng::Camera* camera, eng::Vector3& worldPoint) {
    // Without a rectangle the result is false and worldPoint keeps the caller's value, so test the
    // result before using the point.
    if (!rect) return false;
    return eng::RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, worldPoint);
}

bool TransformUtility::ScreenPointToLocalPointInRectangle(const eng::RectTransform* rect, eng::Vector2 screenPoint,
                                                          eng::Vector2& localPoint) {
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, UGUICamera.get(), localPoint);
}

bool TransformUtility::ScreenPointToLocalPointInRectangle(const eng::RectTransform* rect, eng::Vector2 screenPoint,
                                                          eng::Camera* camera, eng::Vector2& localPoint) {
    // As above, localPoint stays untouched when there is no rectangle.
    if (!rect) return false;
    return eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, localPoint);
}

}  // namespace RKGame
