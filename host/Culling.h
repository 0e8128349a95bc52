#pragma once
// What a pass can leave out or reorder without changing the picture: instances its view clips away
// whole, the back faces of closed meshes, and the order of draws that look alike.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace host {

class Frustum {
public:
    /// Sees everything.
    Frustum() = default;
    explicit Frustum(const eng::Matrix4x4& viewProj);
    /// Whether any of the sphere can lie inside (true for some spheres just outside a corner).
    bool Sees(const eng::Vector3& center, float radius) const;
    /// The same for every place of a sphere moved in a straight line from `from` to `to`.
    bool SeesSwept(const eng::Vector3& from, const eng::Vector3& to, float radius) const;

private:
    float planes_[6][4] = {};  ///< unit normals pointing inwards, and the offset
    bool all_ = true;
};

/// Whether the shadow of a caster (its bounding sphere) under light travelling along `lightDir` can fall
/// on anything `view` sees above the floor (y = 0): the caster's path along the light down to the floor.
bool ShadowFallsInView(const Frustum& view, const eng::Vector3& center, float radius, const eng::Vector3& lightDir);

struct Solid {
    /// +1 or -1 when the triangles close solids that all turn the same way (the sign of the volume
    /// they enclose, counted with their order), 0 otherwise: open, mixed or flat.
    int winding = 0;
    /// The enclosed volume over the volume of the vertices' box (parts that overlap count twice).
    float fill = 0;
};
/// Corners are matched by position, so faces that do not share vertices still meet.
Solid SolidOf(const std::vector<eng::Vector3>& vertices, const std::vector<uint32_t>& triangles);

/// Sorts each run of neighbours in `order` that `alike` joins near to far by `distance`; nothing moves
/// across the end of a run.
template <class Alike, class Distance>
void NearFirstWithinAlikeRuns(std::vector<uint32_t>& order, Alike alike, Distance distance) {
    for (auto run = order.begin(); run != order.end();) {
        auto end = run + 1;
        while (end != order.end() && alike(*run, *end)) ++end;
        if (end - run > 1)
            std::stable_sort(run, end, [&](uint32_t a, uint32_t b) { return distance(a) < distance(b); });
        run = end;
    }
}

}  // namespace host
