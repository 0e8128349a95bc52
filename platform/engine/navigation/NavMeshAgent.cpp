/*
 * Plans a path when a destination is set, then walks its corners a little each frame, speeding up,
 * braking and turning the object on the way. While a path exists `position_` leads and the
 * transform is written from it; without one the transform is read instead. SetDestination and
 * Replan share PlanFrom, which either installs a new path or clears the motion state. The agent is
 * registered with its world from OnEnable to OnDisable, and destinations are refused outside that
 * span.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/navigation/NavMeshBoxSource.h"

namespace eng {
namespace {

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Prefabs name these types, so they must be known before any code touches them.

}  // namespace

void RegisterNavigationTypes() {
    RegisterType<NavMeshAgent>();
    RegisterType<NavMeshBoxSource>();
}

void NavMeshAgent::Reflect(Reflector<NavMeshAgent>& r) {
    // Only the settings are exposed by name; the path, the destination and the motion state stay
    // out.
    r.Field("speed", &NavMeshAgent::speed_)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed_)
        .Field("acceleration", &NavMeshAgent::acceleration_)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance_)
        .Field("radius", &NavMeshAgent::radius_)
        .Field("height", &NavMeshAgent::height_)
        .Field("autoBraking", &NavMeshAgent::autoBraking_)
        .Field("updateRotation", &NavMeshAgent::updateRotation_);
}

NavMeshAgent::~NavMeshAgent() {
    // Covers an agent destroyed while still registered. The pointer is null after OnDisable or
    // once the world is gone.
    if (world_) world_->RemoveAgent(this);
}

void NavMeshAgent::OnEnable() {
    position_ = transform()->position();
    if (Player* p = Player::Current()) {
        world_ = &p->Service<NavigationWorld>();
        world_->AddAgent(this);
    }
}

void NavMeshAgent::OnDisable() {
    // Drops the destination as well, so an agent enabled again stands still until it is given a
    // new one.
    ResetPath();
    if (world_) world_->RemoveAgent(this);
    world_ = nullptr;
}

void NavMeshAgent::Update() { Step(Time::deltaTime()); }

bool NavMeshAgent::SetDestination(Vector3 target) {
    const std::string who = "NavMeshAgent on '" + gameObject()->name() + "': ";
    if (!isActiveAndEnabled() || !world_) {
        Debug::LogError(who + "SetDestination needs an active and enabled agent");
        return false;
    }
    if (!Finite(target)) {
        Debug::LogError(who + "SetDestination got a non-finite point");
        return false;
    }
    if (!world_->hasMesh()) {
        Debug::LogError(who + "SetDestination before any navigation mesh was built");
        return false;
    }
    // Without a path other code may have moved the object, so the transform tells where it stands.
    Vector3 from = hasPath_ ? position_ : transform()->position();
    // Must be set before PlanFrom, which reads the target from here. On failure only the flag is
    // taken back, so a later rebuild does not retry it.
    destination_ = target;
    hasDestination_ = true;
    if (!PlanFrom(from)) {
        hasDestination_ = false;
        Debug::LogError(who + "the agent is not on the navigation mesh");
        return false;
    }
    return true;
}

void NavMeshAgent::Replan() {
    if (!hasDestination_) return;
    // A failure here leaves the destination set, so the next rebuild tries again.
    PlanFrom(hasPath_ ? position_ : transform()->position());
}

bool NavMeshAgent::PlanFrom(Vector3 from) {
    NavMeshPath planned;
    if (!world_ || !world_->CalculatePath(from, destination_, planned)) {
        hasPath_ = false;
        arrived_ = false;
        path_.ClearCorners();
        nextCorner_ = 0;
        velocity_ = {};
        currentSpeed_ = 0;
        return false;
    }
    // Keeps the agent's real position instead of the snapped start, so it does not jump.
    // `currentSpeed_` is also left alone, so re-planning in mid-walk does not slow it down.
    position_ = from;
    path_ = std::move(planned);
    nextCorner_ = 1;  // the first corner is where the agent already stands
    hasPath_ = true;
    arrived_ = false;
    return true;
}

void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    hasDestination_ = false;
    arrived_ = false;
    path_.ClearCorners();
    nextCorner_ = 0;
    velocity_ = {};
    currentSpeed_ = 0;
}

Vector3 NavMeshAgent::pathEndPosition() const {
    return hasPath_ && !path_.corners.empty() ? path_.corners.back() : transform()->position();
}

float NavMeshAgent::remainingDistance() const {
    // A path with a single corner starts with `nextCorner_` already past the end. It counts as
    // distance 0, and the next Step marks it as arrived.
    if (!hasPath_ || nextCorner_ >= path_.corners.size()) return 0;
    float d = Vector3::Distance(position_, path_.corners[nextCorner_]);
    for (size_t i = nextCorner_ + 1; i < path_.corners.size(); ++i)
        d += Vector3::Distance(path_.corners[i - 1], path_.corners[i]);
    return d;
}

Vector3 NavMeshAgent::steeringTarget() const {
    if (hasPath_ && nextCorner_ < path_.corners.size()) return path_.corners[nextCorner_];
    return hasPath_ ? position_ : transform()->position();
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!world_ || !isActiveAndEnabled()) return false;
    NavMeshHit hit;
    return world_->SamplePosition(hasPath_ ? position_ : transform()->position(), std::max(1.0f, 2.0f * radius_), hit);
}

bool NavMeshAgent::Warp(Vector3 position) {
    NavMeshHit hit;
    if (!world_ || !world_->SamplePosition(position, std::max(2.0f, height_), hit)) {
        Debug::LogWarning("NavMeshAgent on '" + gameObject()->name() +
                          "': Warp target is not near the navigation mesh");
        return false;
    }
    ResetPath();
    position_ = hit.position;
    // With the path dropped the transform is what later calls read as the agent's position, so the
    // snapped point has to be written there.
    transform()->set_position(position_);
    return true;
}

void NavMeshAgent::WriteTransform() { transform()->set_position(position_); }

void NavMeshAgent::Step(float dt) {
    if (!hasPath_) {
        velocity_ = {};
        return;
    }
    // The negated test also catches a NaN `dt`, and it keeps the division by `dt` further down
    // away from zero.
    if (isStopped_ || arrived_ || !(dt > 0)) {
        velocity_ = {};
        // An agent released after a stop accelerates from rest.
        if (isStopped_) currentSpeed_ = 0;
        WriteTransform();  // stays put in world space even when the parent moves
        return;
    }
    const float stopAt = std::max(0.0f, stoppingDistance_);
    const float toStop = remainingDistance() - stopAt;
    if (toStop <= 1e-4f) {
        arrived_ = true;
        velocity_ = {};
        currentSpeed_ = 0;
        WriteTransform();
        return;
    }

    float desired = std::max(0.0f, speed_);
    // The highest speed from which the agent can still brake within `toStop`. At acceleration 8
    // and 1 unit left it is 4, so a speed of 3.5 is first cut at about 0.77 units.
    if (autoBraking_ && acceleration_ > 0) desired = std::min(desired, std::sqrt(2.0f * acceleration_ * toStop));
    currentSpeed_ = acceleration_ > 0 ? Mathf::MoveTowards(currentSpeed_, desired, acceleration_ * dt) : desired;
    // Capped so that a long frame cannot carry the agent past its stopping distance.
    float step = std::min(currentSpeed_ * dt, toStop);

    const Vector3 before = position_;
    // What is left of a step after a corner goes into the next segment: a step of 0.5 with the
    // corner 0.2 away spends 0.3 beyond it. Doubled corners have a segment of 0 and take the first
    // branch, so the division never meets zero.
    while (step > 0 && nextCorner_ < path_.corners.size()) {
        Vector3 corner = path_.corners[nextCorner_];
        float segment = Vector3::Distance(position_, corner);
        if (segment <= step) {
            position_ = corner;
            step -= segment;
            ++nextCorner_;
        } else {
            position_ += (corner - position_) * (step / segment);
            step = 0;
        }
    }
    velocity_ = (position_ - before) / dt;
    // Arrival is noticed in the same frame, yet the velocity still shows this frame's move; the
    // next Step clears it.
    if (remainingDistance() - stopAt <= 1e-4f) {
        arrived_ = true;
        currentSpeed_ = 0;
    }
    WriteTransform();

    // Height is left out so the agent stays upright on slopes, and the threshold avoids
    // normalizing a vector near zero. At 120 degrees per second, a frame of 0.1 s turns it by at
    // most 12 degrees.
    Vector3 flat{velocity_.x, 0, velocity_.z};
    if (updateRotation_ && flat.sqrMagnitude() > 1e-8f) {
        Quaternion facing = Quaternion::LookRotation(flat.normalized());
        transform()->set_rotation(Quaternion::RotateTowards(transform()->rotation(), facing, angularSpeed_ * dt));
    }
}

}  // namespace eng
