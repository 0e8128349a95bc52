#pragma once
// Internal: the graphic raycast shared by the event system and GraphicRaycaster.
#include <vector>

#include "engine/Math.h"

namespace eng {

class GraphicRaycaster;
struct RaycastResult;

/// Appends the hits under `screenPoint`, topmost first; only those of `only` when it is given.
void RaycastGraphics(Vector2 screenPoint, const GraphicRaycaster* only, std::vector<RaycastResult>& results);
/// Drops the kept view of the interface, so the next raycast walks it afresh.
void ForgetRaycastShape();
/// How often the kept view was walked afresh.
int RaycastShapeBuilds();

}  // namespace eng
