#pragma once
// The pool manager on the launch scene's entry object: spawns pooled templates by asset id and takes
// instances back. Its pool list (PoolKeys, PoolValues, PoolInfo, parallel) is data of the scene. Every
// 5 s of game time it looks for one non-resident pool idle for 40 real seconds and purges it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "shell/PoolPrefabBase.h"
#include "shell/PrefabPool.h"

namespace RKGame {

class PrefabPoolManager : public eng::Component {
    ENG_TYPE(PrefabPoolManager, eng::Component)

public:
    static constexpr float MAX_CLEAR_POOL_TIME = 40.0f;  ///< real seconds of idleness before a purge
    static constexpr float PurgeCheckInterval = 5.0f;    ///< game seconds between purge checks

    static void Reflect(eng::Reflector<PrefabPoolManager>& r);
    /// The manager whose object woke last; null when none lives.
    static PrefabPoolManager* Instance();

    /// An instance of the id's template, or null (with a warning) when no pool can serve it.
    PoolPrefabBase* Spawn(int assetId);
    template <class T>
    T* Spawn(int assetId) {
        return dynamic_cast<T*>(Spawn(assetId));
    }
    /// Returns an instance to its pool; one whose id has no pool is left as it is.
    void Despawn(PoolPrefabBase* inst);
    /// Readies `count` free instances of a pooled id before a batch of spawns (a pile of coins laid
    /// out at once), so the pool grows in one go instead of once per spawn. Nothing for ids without a pool.
    void Reserve(int assetId, int count);
    /// Sets up the pools marked for start-up (more than one instance, or resident).
    void Init();

    PoolPrefabBase* Peek(int assetId) const;
    bool IsInPool(int assetId) const;
    /// A pool from a live template; renumbers its id when taken. Returns whether it was renumbered.
    bool CreatePool(PoolPrefabBase* ppb, int poolSize, bool keepAsPrefabSource);
    int GetTotalCount() const;
    /// Purges every set-up pool, keeping them set up.
    void Purge();
    /// Forgets every pool and the configured lists.
    void Clear();

    const PrefabPool* GetPool(int assetId) const;
    const std::map<int, std::string>& PoolInfoDictionary() const { return poolInfoDictionary_; }
    float Toggle() const { return toggle; }

    std::vector<int> PoolKeys;
    std::vector<PrefabPool> PoolValues;
    std::vector<std::string> PoolInfo;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    PrefabPool* FindPool(int assetId) const;
    std::string InfoOf(size_t index) const;

    std::map<int, std::unique_ptr<PrefabPool>> Pools;
    std::map<int, std::string> poolInfoDictionary_;
    float toggle = PurgeCheckInterval;
    int HashKeyIndex = -2147483647 - 1;  ///< last renumbered id of CreatePool
};

/// Registers the pool, template, effect-removal and entity component types so scenes and prefabs can name them.
void RegisterPoolTypes();

}  // namespace RKGame
