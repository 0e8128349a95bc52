/*
 * Exposes the box settings by name and places the box with the object's transform as it is when
 * WorldBox is called.
 */
#include "engine/navigation/NavMeshBoxSource.h"

#include "engine/Transform.h"
#include "engine/navigation/NavMesh.h"

namespace eng {

void NavMeshBoxSource::Reflect(Reflector<NavMeshBoxSource>& r) {
    r.Field("obstacle", &NavMeshBoxSource::obstacle_)
        .Field("center", &NavMeshBoxSource::center_)
        .Field("size", &NavMeshBoxSource::size_);
}

NavMeshBox NavMeshBoxSource::WorldBox() const { return NavMeshBox::OfTransform(*transform(), center_, size_); }

}  // namespace eng
