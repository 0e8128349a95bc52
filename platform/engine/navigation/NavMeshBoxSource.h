#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace eng {

struct NavMeshBox;

/// Marks a box of its object as ground or as an obstacle for the next navigation build; a building
/// that unlocks during play carries one and the level rebuilds the mesh.
class NavMeshBoxSource : public Component {
    ENG_TYPE(NavMeshBoxSource, Component)
public:
    static void Reflect(Reflector<NavMeshBoxSource>& r);
    bool ReceivesUpdates() const override { return false; }

    bool obstacle() const { return obstacle_; }
    void set_obstacle(bool o) { obstacle_ = o; }
    Vector3 center() const { return center_; }
    void set_center(Vector3 c) { center_ = c; }
    Vector3 size() const { return size_; }
    void set_size(Vector3 s) { size_ = s; }

    NavMeshBox WorldBox() const;

private:
    bool obstacle_ = true;
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

}  // namespace eng
