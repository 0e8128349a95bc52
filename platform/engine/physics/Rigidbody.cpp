/*
 * Stores a body's kinematic switch and passes its moves on. set_position and set_rotation write
 * the transform straight away, while MovePosition and MoveRotation only record a target and list
 * the body with the PhysicsWorld.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"

namespace eng {

void Rigidbody::Reflect(Reflector<Rigidbody>& r) {
    r.Field("isKinematic", &Rigidbody::isKinematic_).Field("useGravity", &Rigidbody::useGravity);
}

Rigidbody::Rigidbody() { ++s_epoch; }
Rigidbody::~Rigidbody() { ++s_epoch; }

void Rigidbody::set_isKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    // Its colliders may be resting out of the step; only a moving body of this kind is pushed out.
    if (Player* p = Player::Current())
        if (PhysicsWorld* w = p->FindService<PhysicsWorld>()) w->WakeBody(this);
}

Vector3 Rigidbody::position() const { return transform()->position(); }
void Rigidbody::set_position(Vector3 p) { transform()->set_position(p); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }
void Rigidbody::set_rotation(Quaternion q) { transform()->set_rotation(q); }

void Rigidbody::MovePosition(Vector3 p) {
    // A later call before the step overwrites the target, so the last one counts.
    pendingPosition_ = p;
    hasPendingPosition_ = true;
    Queue();
}

void Rigidbody::MoveRotation(Quaternion q) {
    pendingRotation_ = q;
    hasPendingRotation_ = true;
    Queue();
}

void Rigidbody::Queue() {
    // One entry in the world's list covers both a pending position and a pending rotation, so
    // further calls add nothing while queued_ is set.
    if (queued_) return;
    queued_ = true;
    Player::Get().Service<PhysicsWorld>().QueueMove(this);
}

}  // namespace eng
