#pragma once
// Bases of pooled templates. Every instance carries its template's asset id, by which it finds its
// pool again when returned, and a spawn generation that grows with each hand-out, so a timer or
// callback from an earlier life can tell that the instance has moved on.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Object.h"

namespace eng {
class Transform;
}

namespace RKGame {

class PrefabPoolManager;

class PoolPrefabBase : public eng::Component {
    ENG_TYPE(PoolPrefabBase, eng::Component)

public:
    static void Reflect(eng::Reflector<PoolPrefabBase>& r);

    int AssetId = 0;        ///< the template's asset id
    int PoolCount = 1;      ///< template data only; the pool's own count governs
    bool Resident = false;  ///< template data only; the pool's own flag governs

    /// Once, when the pool makes this instance.
    virtual void OnInit(PrefabPoolManager& ppm) { (void)ppm; }
    /// Each hand-out.
    virtual void OnSpawn(PrefabPoolManager& ppm) { (void)ppm; }
    /// Each return.
    virtual void OnDeSpawn(PrefabPoolManager& ppm) { (void)ppm; }

    /// Number of hand-outs so far; compare a remembered value to tell whether this is still the same life.
    uint32_t SpawnGeneration() const { return spawnGeneration_; }
    /// Handed out and not yet returned.
    bool IsSpawned() const { return spawned_; }

private:
    friend class PrefabPool;
    uint32_t spawnGeneration_ = 0;
    bool spawned_ = false;
};

/// A pooled template that is hidden while pooled and shown while handed out.
class ActivatablePoolPrefabBase : public PoolPrefabBase {
    ENG_TYPE(ActivatablePoolPrefabBase, PoolPrefabBase)

public:
    eng::Transform* CachedTransform() const { return m_CachedTransform; }

    void OnInit(PrefabPoolManager& ppm) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

protected:
    eng::Transform* m_CachedTransform = nullptr;  ///< owned by this object; null before OnInit
};

/// A handle to one life of a pooled instance: empty once the instance died or was handed out again.
template <class T>
class SpawnRef {
public:
    SpawnRef() = default;
    SpawnRef(T* p) : ref_(p), generation_(p ? p->SpawnGeneration() : 0) {}
    T* get() const {
        T* p = ref_.get();
        return p && p->IsSpawned() && p->SpawnGeneration() == generation_ ? p : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ref_.reset();
        generation_ = 0;
    }

private:
    eng::Ref<T> ref_;
    uint32_t generation_ = 0;
};

}  // namespace RKGame
