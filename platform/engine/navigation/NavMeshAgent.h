#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/navigation/NavMesh.h"

namespace eng {

class NavigationWorld;

/// Walks its object over the player's navigation mesh. Paths are found at once when a destination is
/// set; the agent then follows the path's corners in world space each Update, whatever its parent does.
class NavMeshAgent : public Component {
    ENG_TYPE(NavMeshAgent, Component)
public:
    static void Reflect(Reflector<NavMeshAgent>& r);
    ~NavMeshAgent() override;

    float speed() const { return speed_; }
    void set_speed(float v) { speed_ = v; }
    float angularSpeed() const { return angularSpeed_; }  ///< degrees per second
    void set_angularSpeed(float v) { angularSpeed_ = v; }
    float acceleration() const { return acceleration_; }  ///< 0 or less: full speed at once
    void set_acceleration(float v) { acceleration_ = v; }
    float stoppingDistance() const { return stoppingDistance_; }
    void set_stoppingDistance(float v) { stoppingDistance_ = v; }
    float radius() const { return radius_; }
    void set_radius(float v) { radius_ = v; }
    float height() const { return height_; }
    void set_height(float v) { height_ = v; }
    bool autoBraking() const { return autoBraking_; }
    void set_autoBraking(bool b) { autoBraking_ = b; }
    bool updateRotation() const { return updateRotation_; }
    void set_updateRotation(bool b) { updateRotation_ = b; }

    /// Plans a path from where the agent stands. False (with an error) when the agent is disabled,
    /// there is no mesh, or the agent is not on it; an unreachable target still gives a partial path.
    bool SetDestination(Vector3 target);
    Vector3 destination() const { return destination_; }
    void set_destination(Vector3 target) { SetDestination(target); }
    void ResetPath();

    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }
    NavMeshPathStatus pathStatus() const { return path_.status; }
    const NavMeshPath& path() const { return path_; }
    Vector3 pathEndPosition() const;
    /// Along the rest of the path; 0 without one.
    float remainingDistance() const;
    /// The corner the agent is heading for (its position without a path).
    Vector3 steeringTarget() const;

    bool isStopped() const { return isStopped_; }
    void set_isStopped(bool s) { isStopped_ = s; }
    Vector3 velocity() const { return velocity_; }
    bool isOnNavMesh() const;

    /// Moves the agent to the mesh point nearest `position` and drops its path; false when too far off.
    bool Warp(Vector3 position);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Advances the agent by `dt` seconds; Update calls it with the frame time.
    void Step(float dt);
    /// The mesh changed: plan again toward the destination.
    void Replan();

private:
    friend class NavigationWorld;
    bool PlanFrom(Vector3 from);
    void WriteTransform();

    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool autoBraking_ = true;
    bool updateRotation_ = true;

    NavigationWorld* world_ = nullptr;  ///< the world this agent is registered with
    NavMeshPath path_;
    size_t nextCorner_ = 0;
    Vector3 position_;
    Vector3 destination_;
    Vector3 velocity_;
    float currentSpeed_ = 0;
    bool hasPath_ = false;
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool isStopped_ = false;
};

/// Registers the navigation component types by name (their sources also do it when linked).
void RegisterNavigationTypes();

}  // namespace eng
