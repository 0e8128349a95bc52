/*
 * Hands out and takes back pooled instances by asset id. PoolKeys, PoolValues and PoolInfo are
 * parallel lists that describe the pools, while Pools holds the live ones, each set up from a copy
 * of its entry. Init sets up the larger and resident entries ahead of time, and Spawn sets up the
 * others on first use. Update removes idle pools one at a time; their entries stay listed, so a
 * later Spawn can build them again. Awake must run first, because it writes the keys into the
 * entries.
 */
#include "shell/PrefabPoolManager.h"

#include <chrono>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "shell/AutoDestroy.h"
#include "shell/Entity.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {
eng::Ref<PrefabPoolManager> s_instance;
}

void PrefabPoolManager::Reflect(eng::Reflector<PrefabPoolManager>& r) {
    r.Field("PoolKeys", &PrefabPoolManager::PoolKeys)
        .Field("PoolValues", &PrefabPoolManager::PoolValues)
        .Field("PoolInfo", &PrefabPoolManager::PoolInfo);
}

PrefabPoolManager* PrefabPoolManager::Instance() { return s_instance.get(); }

// The manager that woke last becomes the shared instance.
void PrefabPoolManager::Awake() {
    s_instance = this;
    if (PoolKeys.size() != PoolValues.size())
        GameLog().Error("The pool list has {0} keys for {1} pools; only matching entries are used.",
                        static_cast<int>(PoolKeys.size()), static_cast<int>(PoolValues.size()));
    // The key names the pool; an entry may leave its own id out.
    for (size_t i = 0; i < PoolKeys.size() && i < PoolValues.size(); ++i) {
        if (PoolValues[i].AssetId != 0 && PoolValues[i].AssetId != PoolKeys[i])
            GameLog().Warning("Pool entry {0} names asset {1}; its key {2} is used.", static_cast<int>(i),
                              PoolValues[i].AssetId, PoolKeys[i]);
        PoolValues[i].AssetId = PoolKeys[i];
    }
}

void PrefabPoolManager::OnDestroy() {
    // A newer manager may have taken the place already, and it must not be cleared by the older
    // one's end.
    if (s_instance.get() == this) s_instance.reset();
}

std::string PrefabPoolManager::InfoOf(size_t index) const {
    return index < PoolInfo.size() ? PoolInfo[index] : std::string();
}

PrefabPool* PrefabPoolManager::FindPool(int assetId) const {
    auto it = Pools.find(assetId);
    return it == Pools.end() ? nullptr : it->second.get();
}

const PrefabPool* PrefabPoolManager::GetPool(int assetId) const { return FindPool(assetId); }

// Works on live pools only: an id that is listed but not yet set up is ignored.
void PrefabPoolManager::Reserve(int assetId, int count) {
    PrefabPool* pool = FindPool(assetId);
    if (!pool || count <= 0) return;
    // Like the pool's first instances, they wait under the manager.
    if (pool->Reserve(count, transform(), *this) > 0)
        GameLog().Info("Pool {0} readied for {1} at once: {2}", assetId, count, pool->ToString());
}

PoolPrefabBase* PrefabPoolManager::Spawn(int assetId) {
    if (PrefabPool* pool = FindPool(assetId)) {
        if (!pool->PrefabSource) {
            // Purged while kept: set it up again from its configuration, still tracking what is out.
            std::vector<eng::Ref<PoolPrefabBase>> used = std::move(pool->Used);
            if (!pool->Initialize(transform(), *this, false)) {
                pool->Used = std::move(used);
                GameLog().Warning("Pool not found for {0} {1}", assetId, poolInfoDictionary_[assetId]);
                return nullptr;
            }
            pool->Used = std::move(used);
        }
        return pool->New(*this);
    }

    // The first matching key wins, so a later duplicate is not reached. A key without a matching
    // entry counts as not found.
    size_t index = 0;
    while (index < PoolKeys.size() && PoolKeys[index] != assetId) ++index;
    if (index == PoolKeys.size() || index >= PoolValues.size()) {
        auto info = poolInfoDictionary_.find(assetId);
        GameLog().Warning("Pool not found for {0} {1}", assetId,
                          info == poolInfoDictionary_.end() ? std::string() : info->second);
        return nullptr;
    }
    const std::string info = InfoOf(index);
    poolInfoDictionary_[assetId] = info;
    // The pool works on a copy, which leaves the listed entry unchanged for building the pool
    // again after Update has removed it.
    auto pool = std::make_unique<PrefabPool>(PoolValues[index]);
    pool->AssetId = assetId;  // instances come back by the id they were listed under
    if (!pool->Initialize(transform(), *this, false)) {
        GameLog().Warning("Failed to initialize prefab pool, index: {0}, key: {1}, info: {2}", static_cast<int>(index),
                          assetId, info);
        GameLog().Warning("Pool not found for {0} {1}", assetId, info);
        return nullptr;
    }
    PrefabPool* live = pool.get();
    // Stored only after a successful set-up, so a failed one is tried afresh on the next Spawn.
    Pools[assetId] = std::move(pool);
    return live->New(*this);
}

// The pool is found by the id that was stamped on the instance when it was made, so AssetId must
// not change while it is out. An instance whose id has no live pool is left as it is.
void PrefabPoolManager::Despawn(PoolPrefabBase* inst) {
    if (!inst) {
        GameLog().Warning("A null instance cannot be returned to a pool.");
        return;
    }
    if (PrefabPool* pool = FindPool(inst->AssetId)) pool->Delete(inst, *this, transform());
}

void PrefabPoolManager::Init() {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < PoolKeys.size() && i < PoolValues.size(); ++i) {
        const int key = PoolKeys[i];
        const PrefabPool& entry = PoolValues[i];
        // An entry with a Count of 1 that is not resident waits for its first Spawn, while one
        // with a Count of 10 is filled here. Ids that are already live are passed over, so Init
        // does not replace a pool in use.
        if (!(entry.Count > 1 || entry.Resident) || Pools.count(key)) continue;
        poolInfoDictionary_[key] = InfoOf(i);
        auto pool = std::make_unique<PrefabPool>(entry);
        pool->AssetId = key;
        if (pool->Initialize(transform(), *this, false))
            Pools[key] = std::move(pool);
        else
            GameLog().Warning("Failed to initialize prefab pool, index: {0}, key: {1}, info: {2}", static_cast<int>(i),
                              key, InfoOf(i));
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    GameLog().Info("Pool creation: {0:F2}ms", static_cast<double>(ms.count()));
}

// Removes at most one pool per frame, which spreads the cost of destroying objects. Three idle
// pools go on three successive frames; the fourth finds none and the full interval starts again.
void PrefabPoolManager::Update() {
    toggle -= eng::Time::deltaTime();
    if (toggle > 0.0f) return;
    toggle = PurgeCheckInterval;
    for (auto it = Pools.begin(); it != Pools.end(); ++it) {
        if (!it->second->NeedPurge()) continue;
        // Purge has to come before the erase, because dropping the pool's record does not destroy
        // its instances.
        it->second->Purge();
        poolInfoDictionary_.erase(it->first);
        // The erase ends the iterator's validity, so the loop must stop here.
        Pools.erase(it);
        toggle = 0.0f;  // look again on the next frame
        break;
    }
}

PoolPrefabBase* PrefabPoolManager::Peek(int assetId) const {
    const PrefabPool* pool = FindPool(assetId);
    return pool ? pool->Peek() : nullptr;
}

bool PrefabPoolManager::IsInPool(int assetId) const { return FindPool(assetId) != nullptr; }

// The result tells whether the template was given a new id, not whether the pool was made. On true
// the caller must read the id from `ppb->AssetId`, since Spawn knows the pool by that one.
bool PrefabPoolManager::CreatePool(PoolPrefabBase* ppb, int poolSize, bool keepAsPrefabSource) {
    if (!ppb) {
        GameLog().Warning("Failed to initialize prefab pool");
        return false;
    }
    bool renumbered = false;
    // Counts up until an id is free: if 0 is taken and HashKeyIndex is 100, the template becomes
    // 101. This comes before the set-up because the instances are stamped with the pool's id.
    while (Pools.count(ppb->AssetId)) {
        ++HashKeyIndex;
        ppb->AssetId = HashKeyIndex;
        renumbered = true;
    }
    auto pool = std::make_unique<PrefabPool>();
    pool->AssetId = ppb->AssetId;
    if (!pool->Initialize(ppb, poolSize, transform(), *this, keepAsPrefabSource)) {
        GameLog().Warning("Failed to initialize prefab pool");
        return renumbered;
    }
    const std::string name = ppb->gameObject() ? ppb->gameObject()->name() : std::string();
    // Listed like a configured pool, with its template, so Spawn can set it up again once Update
    // has removed it.
    PrefabPool entry;
    entry.PrefabSource = ppb;
    entry.AssetId = ppb->AssetId;
    entry.Count = poolSize;
    PoolKeys.push_back(ppb->AssetId);
    PoolValues.push_back(entry);
    PoolInfo.push_back(name);
    poolInfoDictionary_[ppb->AssetId] = name;
    Pools[ppb->AssetId] = std::move(pool);
    return renumbered;
}

int PrefabPoolManager::GetTotalCount() const {
    int total = 0;
    for (const auto& [id, pool] : Pools) total += pool->TotalCount();
    return total;
}

// The pools stay in the map, residents included, and keep track of what is out. The next Spawn of
// each finds no template and sets it up again.
void PrefabPoolManager::Purge() {
    for (auto& [id, pool] : Pools) pool->Purge();
}

// Drops records only and destroys no object. The lists go too, so Spawn finds nothing until
// CreatePool adds a pool.
void PrefabPoolManager::Clear() {
    Pools.clear();
    poolInfoDictionary_.clear();
    PoolKeys.clear();
    PoolValues.clear();
    PoolInfo.clear();
}

void RegisterPoolTypes() {
    eng::RegisterType<PoolPrefabBase>();
    eng::RegisterType<ActivatablePoolPrefabBase>();
    eng::RegisterType<PrefabPoolManager>();
    eng::RegisterType<AutoDestroy>();
    eng::RegisterType<Entity>();
}

}  // namespace RKGame
