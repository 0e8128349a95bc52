#pragma once
// Particles for the drawing: each playing effect's particles are worked out from its timeline and
// its emission data (no state is kept between frames), as soft round quads facing the camera.
#include <vector>

#include "host/DrawList.h"

namespace eng {
class Camera;
class ParticleSystemRenderer;
}  // namespace eng

namespace host {

/// One particle at a moment of its effect's cycle.
struct Particle {
    eng::Vector3 position;
    float size = 0;
    float alpha = 0;
};

/// The particles alive at `time` into the cycle of an effect at `origin`; `seed` keeps each effect's
/// pattern its own. Pure: the same inputs give the same particles.
std::vector<Particle> ParticlesAt(const eng::ParticleSystem& system, eng::Vector3 origin, float time, uint32_t seed);

/// Adds the particles of the effect `renderer` draws, if it plays, as transparent draws.
void AddParticles(const eng::ParticleSystemRenderer& renderer, eng::Color materialColor, const eng::Camera& camera,
                  std::vector<MeshDraw>& out);

}  // namespace host
