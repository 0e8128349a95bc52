/*
 * Tests bounding spheres and shadow paths against a camera's view, and finds out whether a mesh is
 * closed and which way it turns. Frustum takes its six planes from the view-projection matrix;
 * ShadowFallsInView sweeps a caster along the light and asks the same planes. SolidOf works on
 * mesh data alone. In doubt each gives the answer that leaves nothing out: visible, or winding 0.
 */
#include "host/Culling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace host {

Frustum::Frustum(const eng::Matrix4x4& viewProj) : all_(false) {
    // Row r of the matrix is (m[0][r], m[1][r], m[2][r], m[3][r]); each plane is row 3 +- row 0..2.
    const auto& m = viewProj.m;
    // Planes come in pairs: i = 2 gives row 3 + row 1, and i = 3 gives row 3 - row 1.
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = i % 2 ? -1.0f : 1.0f;
        float* p = planes_[i];
        for (int c = 0; c < 4; ++c) p[c] = m[c][3] + sign * m[c][row];
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (length < 1e-12f) {
            all_ = true;  // a degenerate matrix: cull nothing rather than everything
            return;
        }
        // With unit normals the plane sum is a distance, which can be compared with a radius.
        for (float& v : planes_[i]) v /= length;
    }
}

bool Frustum::Sees(const eng::Vector3& center, float radius) const {
    if (all_) return true;
    for (const auto& p : planes_)
        if (p[0] * center.x + p[1] * center.y + p[2] * center.z + p[3] < -radius) return false;
    return true;
}

// Distance to a plane changes evenly along the line, so two ends beyond the same plane put the
// whole path beyond it. Ends beyond different planes may still cross the view, and count as seen.
bool Frustum::SeesSwept(const eng::Vector3& from, const eng::Vector3& to, float radius) const {
    if (all_) return true;
    for (const auto& p : planes_)
        if (p[0] * from.x + p[1] * from.y + p[2] * from.z + p[3] < -radius &&
            p[0] * to.x + p[1] * to.y + p[2] * to.z + p[3] < -radius)
            return false;
    return true;
}

bool ShadowFallsInView(const Frustum& view, const eng::Vector3& center, float radius, const eng::Vector3& lightDir) {
    // A unit below the floor, for receivers sunk a little into it.
    constexpr float kBelowFloor = 1.0f;
    const float down = -lightDir.y;
    if (!(down > 1e-3f) || !std::isfinite(radius)) return true;  // light along or up from the floor: no end to the path
    // Height 2 and radius 1 give a drop of 4. With light (0.6, -0.8, 0) the path is 4 / 0.8 = 5
    // long and ends at height -2, where the sphere's top is at -1.
    const float drop = center.y + radius + kBelowFloor;
    if (drop <= 0) return view.Sees(center, radius);
    return view.SeesSwept(center, center + lightDir * (drop / down), radius);
}

Solid SolidOf(const std::vector<eng::Vector3>& vertices, const std::vector<uint32_t>& triangles) {
    // Twelve indices are four triangles, the fewest that can close a solid.
    if (triangles.size() < 12) return {};
    std::map<std::array<uint32_t, 3>, uint32_t> corners;  // position bits -> corner id
    std::vector<uint32_t> corner(vertices.size());
    auto bits = [](float v) {
        v = v == 0.0f ? 0.0f : v;  // -0 and 0 are one place
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (size_t i = 0; i < vertices.size(); ++i) {
        const eng::Vector3& p = vertices[i];
        corner[i] =
            corners.emplace(std::array{bits(p.x), bits(p.y), bits(p.z)}, uint32_t(corners.size())).first->second;
    }
    std::unordered_map<uint64_t, int> edges;  // each edge's forward uses less its backward ones
    double volume = 0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        if (v[0] >= vertices.size() || v[1] >= vertices.size() || v[2] >= vertices.size()) return {};
        const uint32_t c[3] = {corner[v[0]], corner[v[1]], corner[v[2]]};
        // A triangle with two corners in one place has no area and would upset the edge balance.
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = c[e], b = c[(e + 1) % 3];
            // The key puts the smaller id first, so both directions share one entry: +1 and -1
            // cancel where two faces turn the same way.
            edges[a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a)] += a < b ? 1 : -1;
        }
        const eng::Vector3 &p = vertices[v[0]], &q = vertices[v[1]], &r = vertices[v[2]];
        // Each term is six times the signed volume of the tetrahedron from the origin. For a unit
        // cube the sum is 6 or -6, so the fill is 1.
        volume += double(eng::Vector3::Dot(p, eng::Vector3::Cross(q, r)));
    }
    for (const auto& [edge, balance] : edges)
        if (balance != 0) return {};
    if (edges.empty() || !std::isfinite(volume)) return {};
    // Flat shapes (a quad and its back) enclose nothing.
    eng::Vector3 lo = vertices[triangles[0]], hi = lo;
    for (uint32_t i : triangles) {
        const eng::Vector3& p = vertices[i];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const eng::Vector3 size = hi - lo;
    const double box = double(size.x) * size.y * size.z;
    const double enclosed = std::fabs(volume) / 6.0;
    // Written as a negation so that a NaN is also refused.
    if (!(enclosed > box * 1e-3)) return {};
    return {volume > 0 ? 1 : -1, float(enclosed / box)};
}

}  // namespace host
