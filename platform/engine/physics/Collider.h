#pragma once
// Collision shapes attached to objects. A collider takes part in the physics step while it is enabled
// on an active object; it follows the object's world position, rotation and scale.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/Geometry.h"

namespace eng {

class Rigidbody;
class PhysicsWorld;

/// An axis-aligned box in world space.
struct Bounds {
    Vector3 center, extents;
    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(Vector3 p) const;
    bool Intersects(const Bounds& o) const;
};

class Collider : public Component {
    ENG_TYPE(Collider, Component)
public:
    static void Reflect(Reflector<Collider>& r);
    ~Collider() override;
    bool ReceivesUpdates() const override { return false; }

    // The step keeps a resting collider out of its loop; these setters bring it back.
    Vector3 center() const { return center_; }
    void set_center(Vector3 c);
    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool trigger);

    /// The rigidbody on this object or on its nearest ancestor that has one.
    Rigidbody* attachedRigidbody() const;
    /// World bounds from the transform as it is now.
    Bounds bounds() const;
    /// The point of this collider nearest to `p` (p itself when inside); from the current transform.
    Vector3 ClosestPoint(Vector3 p) const;
    /// This collider in world space, from the transform as it is now.
    phys::Shape WorldShape() const;
    virtual void BuildShape(const Matrix4x4& localToWorld, phys::Shape& out) const = 0;

    void OnEnable() final;
    void OnDisable() final;

protected:
    /// Tells the physics world that the shape's own fields changed.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    Vector3 center_{};
    bool isTrigger_ = false;
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
    uint64_t serial_ = 0;  ///< changes on every registration, so a re-enabled collider starts new contacts
    mutable Rigidbody* rb_ = nullptr;
    mutable uint64_t rbEpoch_ = 0;
    mutable uint64_t rbChain_ = ~0ull;
};

class BoxCollider final : public Collider {
    ENG_TYPE(BoxCollider, Collider)
public:
    static void Reflect(Reflector<BoxCollider>& r);
    void BuildShape(const Matrix4x4& localToWorld, phys::Shape& out) const override;
    Vector3 size() const { return size_; }
    void set_size(Vector3 s);

private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
    ENG_TYPE(SphereCollider, Collider)
public:
    static void Reflect(Reflector<SphereCollider>& r);
    void BuildShape(const Matrix4x4& localToWorld, phys::Shape& out) const override;
    float radius() const { return radius_; }
    void set_radius(float r);

private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
    ENG_TYPE(CapsuleCollider, Collider)
public:
    static void Reflect(Reflector<CapsuleCollider>& r);
    void BuildShape(const Matrix4x4& localToWorld, phys::Shape& out) const override;
    float radius() const { return radius_; }
    void set_radius(float r);
    float height() const { return height_; }
    void set_height(float h);
    /// The local axis the capsule lies along: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void set_direction(int d);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace eng
