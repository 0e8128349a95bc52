#pragma once
// World-space collision shapes and the tests between them. Internal to the physics system.
#include <cstdint>

#include "engine/Math.h"

namespace eng::phys {

struct Aabb {
    Vector3 min, max;
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
               max.z >= o.min.z;
    }
};

/// A capsule (a sphere when a == b) or an oriented box.
struct Shape {
    enum class Kind : uint8_t { Capsule, Box };
    Kind kind = Kind::Capsule;
    // Capsule: the segment a-b swept by radius.
    Vector3 a, b;
    float radius = 0;
    // Box: centre, unit axes and half extents along them.
    Vector3 center;
    Vector3 axis[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    Vector3 half;

    static Shape Sphere(Vector3 c, float r) { return Capsule(c, c, r); }
    static Shape Capsule(Vector3 a, Vector3 b, float r);
    static Shape Box(Vector3 c, Quaternion rotation, Vector3 halfExtents);

    Aabb bounds() const;
    void Translate(Vector3 d);
};

bool Overlap(const Shape& s, const Shape& t);

/// The shortest translation that moves `body` out of `obstacle`; false when they do not overlap.
bool Penetration(const Shape& body, const Shape& obstacle, Vector3& push);

/// Nearest entry of a ray (unit direction) into the shape within maxDistance. A ray that starts inside
/// the shape does not hit it.
bool Raycast(const Shape& s, Vector3 origin, Vector3 dir, float maxDistance, float& distance, Vector3& normal);

bool Contains(const Shape& s, Vector3 p);

}  // namespace eng::phys
