#pragma once
#include <cstdint>
#include <string_view>

#include "engine/GameObject.h"

namespace eng {

enum class Space { Self, World };

/// Position, rotation and scale relative to the parent; the hierarchy itself lives on GameObject.
class Transform : public Component {
    ENG_TYPE(Transform, Component)
public:
    static void Reflect(Reflector<Transform>& r);
    bool ReceivesUpdates() const override { return false; }

    Transform* parent() const;
    /// Re-parents; with worldPositionStays the world placement is kept, else the local values are.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    /// A descendant by relative path ("Body/Hand"); nullptr when missing.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;  ///< true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

    Vector3 localPosition() const { return localPosition_; }
    void set_localPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void set_localRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void set_localScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void set_localEulerAngles(Vector3 e) { set_localRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void set_position(Vector3 p);
    Quaternion rotation() const;
    void set_rotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void set_forward(Vector3 f) { set_rotation(Quaternion::LookRotation(f)); }

    const Matrix4x4& localToWorldMatrix() const;
    /// Changes whenever the world placement may have changed (this transform or an ancestor moved).
    uint64_t changeStamp() const { return changeStamp_; }
    Matrix4x4 worldToLocalMatrix() const { return inverseWorld(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

    void Translate(Vector3 d, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

private:
    friend class GameObject;
    friend class SceneGraph;
    void MarkDirty();

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    /// The inverse of localToWorldMatrix, kept until the transform moves: moving children asks often.
    const Matrix4x4& inverseWorld() const;

    mutable Matrix4x4 world_;
    mutable Matrix4x4 inverse_;
    static uint64_t NextChangeStamp();
    uint64_t changeStamp_ = NextChangeStamp();
    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;
};

}  // namespace eng
