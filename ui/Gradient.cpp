/*
 * Recolours a graphic's vertices by their position along one axis. ModifyMesh goes over the mesh
 * twice: first to find the lowest and highest coordinate, then to give each vertex its blend of
 * the two colours, replacing the colour it had.
 */
#include "ui/Gradient.h"

#include <algorithm>

namespace RKGame {

void Gradient::Reflect(eng::Reflector<Gradient>& r) {
    r.Field("topColor", &Gradient::topColor)
        .Field("bottomColor", &Gradient::bottomColor)
        .Field("IsLeftToRight", &Gradient::IsLeftToRight);
}

void Gradient::ModifyMesh(eng::VertexHelper& vh) {
    if (!IsActive()) return;
    const int count = vh.currentVertCount();
    if (count == 0) return;
    auto axis = [this](const eng::UIVertex& v) { return IsLeftToRight ? v.position.x : v.position.y; };

    eng::UIVertex v;
    vh.PopulateUIVertex(v, 0);
    float lo = axis(v), hi = lo;
    for (int i = 1; i < count; ++i) {
        vh.PopulateUIVertex(v, i);
        lo = std::min(lo, axis(v));
        hi = std::max(hi, axis(v));
    }
    // A flat mesh has no direction to blend along; it takes the start colour throughout.
    const float extent = hi - lo;
    for (int i = 0; i < count; ++i) {
        vh.PopulateUIVertex(v, i);
        // With y running from -20 to 60, a vertex at y = 0 gets t = 20 / 80 = 0.25, a quarter of
        // the way from bottomColor to topColor.
        const float t = extent > 0 ? (axis(v) - lo) / extent : 0.0f;
        v.color = eng::Color32::Lerp(bottomColor, topColor, t);
        vh.SetUIVertex(v, i);
    }
}

}  // namespace RKGame
