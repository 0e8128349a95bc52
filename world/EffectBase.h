#pragma once
// A pooled particle effect. Not a unit: nobody registers it, and it goes back to its pool by the
// timed return of its template.
#include <vector>

#include "engine/Object.h"
#include "shell/PoolPrefabBase.h"

namespace eng {
class ParticleSystem;
}

namespace RKGame {

class EffectBase : public ActivatablePoolPrefabBase {
    ENG_TYPE(EffectBase, ActivatablePoolPrefabBase)

public:
    bool ReceivesUpdates() const override { return false; }

    std::vector<eng::Ref<eng::ParticleSystem>> m_particleSystem;

    void OnInit(PrefabPoolManager& ppm) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    /// Plays every particle system of the effect that still exists.
    void Play();
};

}  // namespace RKGame
