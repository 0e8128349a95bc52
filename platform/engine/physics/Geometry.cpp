/*
 * Tests boxes and capsules in world space for overlap, separating push, ray hits and containment.
 * The public functions choose a helper by the kinds of the shapes, and a sphere is simply a
 * capsule whose ends coincide. Capsule-against-box work moves the segment into the box's frame,
 * where the box is centred on the origin and aligned with the axes, and turns the push back
 * through the box's axes. The formulas take box axes as perpendicular unit vectors and ray
 * directions as unit length. No state is kept between calls.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::phys {
namespace {

// Where this is compared with a squared length, it stands for a length of 0.001.
constexpr float kEps = 1e-6f;

float Dot(Vector3 a, Vector3 b) { return Vector3::Dot(a, b); }

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

Vector3 ClosestOnSegment(Vector3 p, Vector3 a, Vector3 b) {
    Vector3 ab = b - a;
    float len2 = ab.sqrMagnitude();
    // A segment this short is treated as a point, which also covers spheres and avoids dividing by
    // zero.
    if (len2 < kEps) return a;
    return a + ab * std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
}

/// Closest points c1 on p1-q1 and c2 on p2-q2; returns their squared distance.
float SegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1, Vector3& c2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Dot(d2, r);
    float s = 0, t = 0;
    if (a < kEps && e < kEps) {
        c1 = p1;
        c2 = p2;
        return (c1 - c2).sqrMagnitude();
    }
    if (a < kEps) {
        // The first segment is a point, so it is projected onto the second.
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Dot(d1, r);
        if (e < kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Dot(d1, d2), denom = a * e - b * b;
            // The denominator nears zero for parallel segments. Any s will do then, because t is
            // derived from it next and s is corrected if t has to be clamped.
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is pinned to an end of the second segment, s must be recomputed as that end's
            // projection on the first. For (0,0,0)-(4,0,0) and (6,1,0)-(8,1,0), s starts at 0 and
            // t comes out as -3; t becomes 0, s becomes 1, and the squared distance is 5.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return (c1 - c2).sqrMagnitude();
}

// Unit axes preserve lengths, so a capsule's radius can be used unchanged in this frame.
Vector3 ToLocal(const Shape& box, Vector3 p) {
    Vector3 d = p - box.center;
    return {Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
}

Vector3 ClampToBox(Vector3 l, Vector3 h) {
    return {std::clamp(l.x, -h.x, h.x), std::clamp(l.y, -h.y, h.y), std::clamp(l.z, -h.z, h.z)};
}

/// Whether the segment a-b (box-local) passes through the box.
bool SegmentHitsBox(Vector3 a, Vector3 b, Vector3 h) {
    // The interval starts as the segment itself and is cut by each pair of faces. From x = -3 to 3
    // against half 1 it shrinks to 1/3..2/3. A segment wholly inside keeps 0..1 and counts as a
    // hit.
    float t0 = 0, t1 = 1;
    Vector3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        // Parallel to these faces: the division is skipped, and only the start's position decides.
        if (std::fabs(d[i]) < kEps) {
            if (std::fabs(a[i]) > h[i]) return false;
            continue;
        }
        float u = (-h[i] - a[i]) / d[i], v = (h[i] - a[i]) / d[i];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

/// Closest points between a segment and a box, both box-local; returns the squared distance.
float SegmentBoxLocal(Vector3 a, Vector3 b, Vector3 h, Vector3& onSeg, Vector3& onBox) {
    auto dist2 = [&](float t, Vector3& p, Vector3& q) {
        p = a + (b - a) * t;
        q = ClampToBox(p, h);
        return (p - q).sqrMagnitude();
    };
    if ((b - a).sqrMagnitude() < kEps) return dist2(0, onSeg, onBox);
    // The squared distance to a convex set is convex along the segment: golden-section search.
    constexpr float kInvPhi = 0.6180340f;
    float lo = 0, hi = 1;
    float x1 = hi - (hi - lo) * kInvPhi, x2 = lo + (hi - lo) * kInvPhi;
    Vector3 p, q;
    float f1 = dist2(x1, p, q), f2 = dist2(x2, p, q);
    // Each round reuses one of the two samples and evaluates one new point. After 36 rounds the
    // interval is about 3e-8 of the segment.
    for (int i = 0; i < 36; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - (hi - lo) * kInvPhi;
            f1 = dist2(x1, p, q);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + (hi - lo) * kInvPhi;
            f2 = dist2(x2, p, q);
        }
    }
    float best = 0.5f * (lo + hi), bestD = dist2(best, onSeg, onBox);
    // The search approaches the ends without sampling them, so they are compared explicitly.
    for (float t : {0.0f, 1.0f}) {
        Vector3 ps, qs;
        if (float d = dist2(t, ps, qs); d < bestD) {
            bestD = d;
            onSeg = ps;
            onBox = qs;
        }
    }
    return bestD;
}

bool CapsuleBoxOverlap(const Shape& cap, const Shape& box) {
    Vector3 a = ToLocal(box, cap.a), b = ToLocal(box, cap.b);
    // A core segment inside the box is at distance zero, so the search can be skipped.
    if (SegmentHitsBox(a, b, box.half)) return true;
    Vector3 p, q;
    return SegmentBoxLocal(a, b, box.half, p, q) <= cap.radius * cap.radius;
}

/// The push that moves the capsule out of the box.
bool CapsuleBoxPush(const Shape& cap, const Shape& box, Vector3& push) {
    Vector3 a = ToLocal(box, cap.a), b = ToLocal(box, cap.b);
    const float r = cap.radius;
    if (!SegmentHitsBox(a, b, box.half)) {
        Vector3 p, q;
        float d2 = SegmentBoxLocal(a, b, box.half, p, q);
        // Mere touching is not a penetration here, although the overlap test above counts it.
        if (d2 >= r * r) return false;
        float d = std::sqrt(d2);
        // At a smaller distance the direction p - q is unreliable, so the axis search below takes
        // over. Otherwise the push closes the gap to the radius: radius 0.5 at distance 0.2 gives
        // 0.3.
        if (d > 1e-4f) {
            Vector3 n = (p - q) / d;
            push = (box.axis[0] * n.x + box.axis[1] * n.y + box.axis[2] * n.z) * (r - d);
            return true;
        }
    }
    // The core segment passes through the box: the least push over the separating axes of a
    // segment and a box (the box faces and the segment crossed with each face normal).
    Vector3 mid = (a + b) * 0.5f, seg = (b - a) * 0.5f;
    float best = std::numeric_limits<float>::max();
    Vector3 bestAxis;
    auto test = [&](Vector3 axis) {
        float len = axis.magnitude();
        // A segment parallel to a box axis gives a zero cross product, which is no axis to test.
        if (len < 1e-4f) return;
        axis = axis / len;
        // Box half extent, half segment and radius, all projected on the axis. With a unit half
        // extent, radius 0.5, an upright segment and its middle at x = 0.8, the x axis gives 1.5 -
        // 0.8 = 0.7, which brings the middle to 1.5.
        float reach = Dot(Abs(axis), box.half) + std::fabs(Dot(axis, seg)) + r;
        float dist = Dot(axis, mid);
        float overlap = reach - std::fabs(dist);
        if (overlap < best) {
            best = overlap;
            // The sign points from the box centre towards the segment's middle, so the capsule
            // leaves by the nearer side.
            bestAxis = axis * (dist >= 0 ? overlap : -overlap);
        }
    };
    for (int i = 0; i < 3; ++i) {
        Vector3 e = Vector3::zero();
        e[i] = 1;
        test(e);
        test(Vector3::Cross(seg, e));
    }
    push = box.axis[0] * bestAxis.x + box.axis[1] * bestAxis.y + box.axis[2] * bestAxis.z;
    return best > 0;
}

/// The shortest push of box `s` out of box `t` over the separating axes; false when apart.
bool BoxBoxPush(const Shape& s, const Shape& t, Vector3& push) {
    // Runs from t to s, so a positive projection pushes s further along the axis.
    Vector3 d = s.center - t.center;
    float best = std::numeric_limits<float>::max();
    Vector3 bestAxis;
    auto test = [&](Vector3 axis, float bias) {
        float len = axis.magnitude();
        if (len < 1e-4f) return true;  // parallel edges: covered by the face axes
        axis = axis / len;
        float rs = 0, rt = 0;
        for (int i = 0; i < 3; ++i) {
            rs += s.half[i] * std::fabs(Dot(s.axis[i], axis));
            rt += t.half[i] * std::fabs(Dot(t.axis[i], axis));
        }
        float dist = Dot(d, axis);
        float overlap = rs + rt - std::fabs(dist);
        // One separating axis proves the boxes apart. Exact contact passes and yields a zero push.
        if (overlap < 0) return false;
        // The bias only affects the choice: an edge axis must beat a face axis by more than 0.001,
        // which keeps nearly equal cases on the steadier face normals. The push itself uses the
        // plain overlap.
        if (overlap + bias < best) {
            best = overlap + bias;
            bestAxis = dist >= 0 ? axis * overlap : axis * -overlap;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(s.axis[i], 0) || !test(t.axis[i], 0)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(Vector3::Cross(s.axis[i], t.axis[j]), 1e-3f)) return false;
    push = bestAxis;
    return true;
}

/// Separating-axis overlap test of two boxes, in the frame of `s`.
bool BoxBoxOverlap(const Shape& s, const Shape& t) {
    constexpr float kSlack = 1e-5f;  // keeps near-parallel edge axes from giving false separations
    float R[3][3], AR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R holds t's axes expressed in the frame of s, so the later projections need no
            // further world-space vectors.
            R[i][j] = Dot(s.axis[i], t.axis[j]);
            AR[i][j] = std::fabs(R[i][j]) + kSlack;
        }
    Vector3 d = t.center - s.center;
    const float tv[3] = {Dot(d, s.axis[0]), Dot(d, s.axis[1]), Dot(d, s.axis[2])};
    const Vector3& a = s.half;
    const Vector3& b = t.half;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(tv[i]) > a[i] + b.x * AR[i][0] + b.y * AR[i][1] + b.z * AR[i][2]) return false;
    for (int j = 0; j < 3; ++j) {
        float proj = tv[0] * R[0][j] + tv[1] * R[1][j] + tv[2] * R[2][j];
        if (std::fabs(proj) > a.x * AR[0][j] + a.y * AR[1][j] + a.z * AR[2][j] + b[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Axis i of s is perpendicular to the cross product and adds nothing, so only the
            // other two half extents count; likewise for t. The cross products are not normalised,
            // which is fine because both sides of the comparison scale alike.
            float ra = a[i1] * AR[i2][j] + a[i2] * AR[i1][j];
            float rb = b[j1] * AR[i][j2] + b[j2] * AR[i][j1];
            if (std::fabs(tv[i2] * R[i1][j] - tv[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool RaySphere(Vector3 o, Vector3 dir, Vector3 c, float r, float& t) {
    Vector3 m = o - c;
    float b = Dot(m, dir), cc = m.sqrMagnitude() - r * r;
    // Starting outside and heading away can never hit.
    if (cc > 0 && b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    // The nearer root is the entry point: from 5 units away towards radius 1, b = -5 and cc = 24,
    // so t = 4. A start inside makes it negative and is reported as a miss.
    t = -b - std::sqrt(disc);
    return t >= 0;
}

bool RayCylinder(Vector3 o, Vector3 dir, Vector3 a, Vector3 b, float r, float& t) {
    Vector3 d = b - a, m = o - a;
    float dd = d.sqrMagnitude(), nd = Dot(dir, d), md = Dot(m, d);
    // The quadratic is scaled by the squared axis length, which saves normalising the axis.
    float qa = dd - nd * nd;
    if (dd < kEps || std::fabs(qa) < kEps) return false;  // parallel to the axis: the caps decide
    float qb = dd * Dot(m, dir) - nd * md;
    float qc = dd * (m.sqrMagnitude() - r * r) - md * md;
    float disc = qb * qb - qa * qc;
    if (disc < 0) return false;
    t = (-qb - std::sqrt(disc)) / qa;
    if (t < 0) return false;
    // The hit's position along the axis, scaled so that 0..dd spans the segment. Hits beyond it
    // belong to the end spheres.
    float along = md + t * nd;
    return along >= 0 && along <= dd;
}

}  // namespace

Shape Shape::Capsule(Vector3 a, Vector3 b, float r) {
    Shape s;
    s.kind = Kind::Capsule;
    s.a = a;
    s.b = b;
    s.radius = r;
    return s;
}

Shape Shape::Box(Vector3 c, Quaternion rotation, Vector3 halfExtents) {
    Shape s;
    s.kind = Kind::Box;
    s.center = c;
    s.axis[0] = rotation * Vector3::right();
    s.axis[1] = rotation * Vector3::up();
    s.axis[2] = rotation * Vector3::forward();
    // Negative half extents would break the clamps and comparisons that use them.
    s.half = Abs(halfExtents);
    return s;
}

Aabb Shape::bounds() const {
    if (kind == Kind::Capsule) {
        Vector3 r{radius, radius, radius};
        return {Vector3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)} - r,
                Vector3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)} + r};
    }
    // Sums each axis's reach in x, y and z. A box of half 1 turned 45 degrees about z reaches
    // about 1.414 in x and y.
    Vector3 e = Abs(axis[0]) * half.x + Abs(axis[1]) * half.y + Abs(axis[2]) * half.z;
    return {center - e, center + e};
}

void Shape::Translate(Vector3 d) {
    // Moves the fields of both kinds, so the kind need not be checked.
    a += d;
    b += d;
    center += d;
}

bool Overlap(const Shape& s, const Shape& t) {
    using K = Shape::Kind;
    if (s.kind == K::Capsule && t.kind == K::Capsule) {
        Vector3 c1, c2;
        float r = s.radius + t.radius;
        // Comparing squares avoids a root; touching counts as overlap.
        return SegmentSegment(s.a, s.b, t.a, t.b, c1, c2) <= r * r;
    }
    if (s.kind == K::Capsule) return CapsuleBoxOverlap(s, t);
    if (t.kind == K::Capsule) return CapsuleBoxOverlap(t, s);
    return BoxBoxOverlap(s, t);
}

bool Penetration(const Shape& body, const Shape& obstacle, Vector3& push) {
    using K = Shape::Kind;
    if (body.kind == K::Capsule && obstacle.kind == K::Capsule) {
        Vector3 c1, c2;
        float r = body.radius + obstacle.radius;
        float d2 = SegmentSegment(body.a, body.b, obstacle.a, obstacle.b, c1, c2);
        if (d2 >= r * r) return false;
        float d = std::sqrt(d2);
        // Crossing core segments give no direction, so the body is pushed up by the full sum of
        // radii.
        Vector3 n = d > 1e-4f ? (c1 - c2) / d : Vector3::up();
        push = n * (r - d);
        return true;
    }
    if (body.kind == K::Capsule) return CapsuleBoxPush(body, obstacle, push);
    if (obstacle.kind == K::Capsule) {
        if (!CapsuleBoxPush(obstacle, body, push)) return false;
        // The helper moves the capsule, but here the box is the body, so the push is reversed.
        push = -push;
        return true;
    }
    return BoxBoxPush(body, obstacle, push);
}

bool Raycast(const Shape& s, Vector3 o, Vector3 dir, float maxDistance, float& distance, Vector3& normal) {
    if (s.kind == Shape::Kind::Box) {
        Vector3 lo = ToLocal(s, o);
        Vector3 ld{Dot(dir, s.axis[0]), Dot(dir, s.axis[1]), Dot(dir, s.axis[2])};
        // Starting below zero lets a box that contains or lies behind the origin show up as a
        // negative entry, rejected after the loop.
        float t0 = -std::numeric_limits<float>::max(), t1 = std::numeric_limits<float>::max();
        int face = -1;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(ld[i]) < kEps) {
                if (std::fabs(lo[i]) > s.half[i]) return false;
                continue;
            }
            float u = (-s.half[i] - lo[i]) / ld[i], v = (s.half[i] - lo[i]) / ld[i];
            if (u > v) std::swap(u, v);
            // The last slab entered is the face that is hit, and it supplies the normal.
            if (u > t0) {
                t0 = u;
                face = i;
            }
            t1 = std::min(t1, v);
            if (t0 > t1) return false;
        }
        if (face < 0 || t0 < 0 || t0 > maxDistance) return false;
        distance = t0;
        normal = s.axis[face] * (ld[face] > 0 ? -1.0f : 1.0f);
        return true;
    }
    // A start inside is a miss, as for boxes. Without this check, a ray running up the middle of a
    // long capsule would hit the far end's sphere from within.
    if ((o - ClosestOnSegment(o, s.a, s.b)).sqrMagnitude() < s.radius * s.radius) return false;
    float best = std::numeric_limits<float>::infinity(), t;
    bool any = false;
    if (RayCylinder(o, dir, s.a, s.b, s.radius, t)) best = t, any = true;
    if (RaySphere(o, dir, s.a, s.radius, t)) best = std::min(best, t), any = true;
    if (RaySphere(o, dir, s.b, s.radius, t)) best = std::min(best, t), any = true;
    if (!any || best > maxDistance) return false;
    distance = best;
    Vector3 p = o + dir * best;
    // The direction from the core segment to the hit is the normal on both the side and the caps.
    normal = (p - ClosestOnSegment(p, s.a, s.b)).normalized();
    return true;
}

bool Contains(const Shape& s, Vector3 p) {
    if (s.kind == Shape::Kind::Box) {
        Vector3 l = ToLocal(s, p);
        return std::fabs(l.x) <= s.half.x && std::fabs(l.y) <= s.half.y && std::fabs(l.z) <= s.half.z;
    }
    return (p - ClosestOnSegment(p, s.a, s.b)).sqrMagnitude() <= s.radius * s.radius;
}

}  // namespace eng::phys
