/*
 * Turns a collider's local fields and its object's matrix into a world-space shape, and answers
 * bounds and nearest-point queries from that shape. Queries rebuild the shape through the virtual
 * BuildShape, so geometry is never stale; only the rigidbody lookup is cached. Enabling registers
 * the collider with the physics world, and a non-null world_ stands for being registered. Spheres
 * and capsules both come out as the Capsule kind, which leaves the queries two cases to handle.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace eng {
namespace {

// The first index of `m.m` is the column, so this is where local axis i ends up, scale included.
Vector3 Column(const Matrix4x4& m, int i) { return {m.m[i][0], m.m[i][1], m.m[i][2]}; }

/// Unit axis and length of the matrix column; a collapsed axis keeps its local direction.
float Axis(const Matrix4x4& m, int i, Vector3& unit) {
    Vector3 c = Column(m, i);
    float len = c.magnitude();
    // Avoids dividing by a near-zero length. The true length is still returned, so a flattened
    // axis yields a flat shape with a usable direction.
    if (len > 1e-8f) {
        unit = c / len;
    } else {
        unit = Vector3::zero();
        unit[i] = 1;
    }
    return len;
}

}  // namespace

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    return phys::Aabb{min(), max()}.Overlaps(phys::Aabb{o.min(), o.max()});
}

void Collider::Reflect(Reflector<Collider>& r) {
    r.Field("center", &Collider::center_).Field("isTrigger", &Collider::isTrigger_);
}

Collider::~Collider() {
    if (world_) world_->Remove(this);
}

// An unregistered collider has no valid slot to wake.
void Collider::ShapeChanged() {
    if (world_) world_->Wake(slot_);
}

void Collider::set_center(Vector3 c) {
    center_ = c;
    ShapeChanged();
}

void Collider::set_isTrigger(bool trigger) {
    isTrigger_ = trigger;
    ShapeChanged();
}

void BoxCollider::set_size(Vector3 s) {
    size_ = s;
    ShapeChanged();
}

void SphereCollider::set_radius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::set_radius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::set_height(float h) {
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::set_direction(int d) {
    direction_ = d;
    ShapeChanged();
}

void Collider::OnEnable() {
    if (!world_) Player::Get().Service<PhysicsWorld>().Add(this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The cached body holds while both stamps match. A null result is cached too, so colliders
    // without a body do not search again on each call.
    const uint64_t chain = gameObject()->chainStamp();
    if (rbEpoch_ != Rigidbody::layoutEpoch() || rbChain_ != chain) {
        rb_ = gameObject()->GetComponentInParent<Rigidbody>(true);
        rbEpoch_ = Rigidbody::layoutEpoch();
        rbChain_ = chain;
    }
    return rb_;
}

phys::Shape Collider::WorldShape() const {
    phys::Shape s;
    BuildShape(transform()->localToWorldMatrix(), s);
    return s;
}

Bounds Collider::bounds() const {
    phys::Aabb b = WorldShape().bounds();
    return {(b.min + b.max) * 0.5f, (b.max - b.min) * 0.5f};
}

Vector3 Collider::ClosestPoint(Vector3 p) const {
    phys::Shape s = WorldShape();
    if (s.kind == phys::Shape::Kind::Box) {
        Vector3 d = p - s.center, out = s.center;
        // Each offset is limited to the face: with half 1, a point 3 along the axis lands at 1.
        for (int i = 0; i < 3; ++i) out += s.axis[i] * std::clamp(Vector3::Dot(d, s.axis[i]), -s.half[i], s.half[i]);
        return out;
    }
    Vector3 ab = s.b - s.a;
    float len2 = ab.sqrMagnitude();
    // A sphere has a equal to b, so the projection would divide by zero.
    Vector3 onAxis = len2 > 1e-12f ? s.a + ab * std::clamp(Vector3::Dot(p - s.a, ab) / len2, 0.0f, 1.0f) : s.a;
    Vector3 d = p - onAxis;
    float dist = d.magnitude();
    // The inside case also catches a distance of 0, before the division.
    return dist <= s.radius ? p : onAxis + d * (s.radius / dist);
}

void BoxCollider::Reflect(Reflector<BoxCollider>& r) { r.Field("size", &BoxCollider::size_); }

void BoxCollider::BuildShape(const Matrix4x4& m, phys::Shape& out) const {
    out.kind = phys::Shape::Kind::Box;
    out.center = m.MultiplyPoint3x4(center());
    // The absolute value keeps half extents from going negative, which clamping to -half..half
    // relies on.
    for (int i = 0; i < 3; ++i) out.half[i] = std::fabs(size_[i]) * 0.5f * Axis(m, i, out.axis[i]);
}

void SphereCollider::Reflect(Reflector<SphereCollider>& r) { r.Field("radius", &SphereCollider::radius_); }

void SphereCollider::BuildShape(const Matrix4x4& m, phys::Shape& out) const {
    Vector3 unit;
    // A sphere stays round under uneven scale by taking the largest: radius 0.5 at scale (1, 2, 3)
    // becomes 1.5.
    float scale = std::max({Axis(m, 0, unit), Axis(m, 1, unit), Axis(m, 2, unit)});
    out.kind = phys::Shape::Kind::Capsule;
    out.a = out.b = m.MultiplyPoint3x4(center());
    out.radius = std::fabs(radius_) * scale;
}

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
    r.Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::BuildShape(const Matrix4x4& m, phys::Shape& out) const {
    // Keeps an out-of-range direction from indexing past the matrix columns.
    const int d = std::clamp(direction_, 0, 2);
    Vector3 axis, unused;
    float along = Axis(m, d, axis);
    float across = std::max(Axis(m, (d + 1) % 3, unused), Axis(m, (d + 2) % 3, unused));
    float r = std::fabs(radius_) * across;
    // Height includes the caps: height 2 and radius 0.5 put the segment ends 0.5 from the centre.
    // A height below the diameter collapses to a sphere.
    float half = std::max(std::fabs(height_) * 0.5f * along, r);
    Vector3 c = m.MultiplyPoint3x4(center());
    out.kind = phys::Shape::Kind::Capsule;
    out.a = c - axis * (half - r);
    out.b = c + axis * (half - r);
    out.radius = r;
}

}  // namespace eng
