/*
 * Lists the particle systems of a pooled effect at init, inactive children included, so that Play
 * can start them without searching again.
 */
#include "world/EffectBase.h"

#include "engine/Transform.h"
#include "engine/render/ParticleSystem.h"

namespace RKGame {

void EffectBase::OnInit(PrefabPoolManager& ppm) {
    ActivatablePoolPrefabBase::OnInit(ppm);
    m_particleSystem.clear();
    for (auto* ps : GetComponentsInChildren<eng::ParticleSystem>(true)) m_particleSystem.emplace_back(ps);
}

void EffectBase::OnSpawn(PrefabPoolManager& ppm) {
    ActivatablePoolPrefabBase::OnSpawn(ppm);
    // The object is reused, so each life starts from a neutral pose instead of where the last one
    // ended.
    transform()->set_position({0, 0, 0});
    transform()->set_localScale({1, 1, 1});
    transform()->set_rotation(eng::Quaternion::identity());
}

void EffectBase::Play() {
    for (auto& ref : m_particleSystem)
        if (auto* ps = ref.get()) ps->Play(false);
}

}  // namespace RKGame
