#pragma once
// A body that makes its colliders take part in trigger contacts. A non-kinematic body is kept out of
// solid colliders; bodies do not fall or bounce here.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"

namespace eng {

class Rigidbody : public Component {
    ENG_TYPE(Rigidbody, Component)
public:
    static void Reflect(Reflector<Rigidbody>& r);
    Rigidbody();
    ~Rigidbody() override;
    bool ReceivesUpdates() const override { return false; }

    bool isKinematic() const { return isKinematic_; }
    void set_isKinematic(bool kinematic);
    bool useGravity = false;  ///< kept for prefabs; bodies here do not fall

    Vector3 position() const;
    void set_position(Vector3 p);  ///< moves at once
    Quaternion rotation() const;
    void set_rotation(Quaternion q);
    /// Moves the body at the start of the next physics step.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    /// Changes whenever a rigidbody is made or destroyed; colliders re-find their body when it does.
    static uint64_t layoutEpoch() { return s_epoch; }

private:
    friend class PhysicsWorld;
    void Queue();
    bool isKinematic_ = false;
    static inline uint64_t s_epoch = 1;
    Vector3 pendingPosition_{};
    Quaternion pendingRotation_{};
    bool hasPendingPosition_ = false;
    bool hasPendingRotation_ = false;
    bool queued_ = false;
};

}  // namespace eng
