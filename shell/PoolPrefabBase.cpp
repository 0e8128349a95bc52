/*
 * Hides a pooled object when it is made and when it is returned, and shows it on each hand-out.
 */
#include "shell/PoolPrefabBase.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace RKGame {

void PoolPrefabBase::Reflect(eng::Reflector<PoolPrefabBase>& r) {
    r.Field("AssetId", &PoolPrefabBase::AssetId)
        .Field("PoolCount", &PoolPrefabBase::PoolCount)
        .Field("Resident", &PoolPrefabBase::Resident);
}

// Instances are made ahead of need, so each is hidden here until its first OnSpawn.
void ActivatablePoolPrefabBase::OnInit(PrefabPoolManager&) {
    gameObject()->SetActive(false);
    m_CachedTransform = transform();
}

void ActivatablePoolPrefabBase::OnSpawn(PrefabPoolManager&) { gameObject()->SetActive(true); }

void ActivatablePoolPrefabBase::OnDeSpawn(PrefabPoolManager&) { gameObject()->SetActive(false); }

}  // namespace RKGame
