/*
 * Keeps instances of one template moving between the Free and Used lists. Set-up fills Free with
 * copies, New moves one to Used or makes another when Free is empty, and Delete moves it back.
 * Purge destroys what is free and drops the template, which New and Reserve load again by AssetId
 * when they need it. The lists hold references that can go dead when an object is destroyed
 * elsewhere, so dead entries are dropped along the way. LastUseTime, renewed by these calls,
 * decides when NeedPurge answers true.
 */
#include "shell/PrefabPool.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "shell/ResourceExtension.h"

namespace RKGame {

namespace {

// Without a running player the clock stands at zero.
float Now() { return eng::Player::Current() ? eng::Time::realtimeSinceStartup() : 0.0f; }

bool Holds(const std::vector<eng::Ref<PoolPrefabBase>>& list, const PoolPrefabBase* inst) {
    return std::any_of(list.begin(), list.end(), [inst](const auto& r) { return r.get() == inst; });
}

}  // namespace

void PrefabPool::Reflect(eng::StructReflector<PrefabPool>& r) {
    r.Field("PrefabSource", &PrefabPool::PrefabSource)
        .Field("Count", &PrefabPool::Count)
        .Field("AssetId", &PrefabPool::AssetId)
        .Field("Resident", &PrefabPool::Resident);
}

std::string PrefabPool::ToString() const {
    PoolPrefabBase* source = PrefabSource.get();
    std::string text = source && source->gameObject() ? source->gameObject()->name() : std::string("null");
    text.append(" T").append(std::to_string(TotalCount()));
    text.append("-U").append(std::to_string(UsedCount()));
    text.append(":F").append(std::to_string(FreeCount()));
    return text;
}

PoolPrefabBase* PrefabPool::LoadSource() const {
    return ResourceExtension::LoadAssetSync<PoolPrefabBase>(GameEntry::Resource(), AssetId);
}

bool PrefabPool::Initialize(eng::Transform* root, PrefabPoolManager& ppm, bool keepAsPrefabSource) {
    PoolPrefabBase* source = PrefabSource.get();
    if (!source) source = LoadSource();
    return Initialize(source, Count, root, ppm, keepAsPrefabSource);
}

// A null source leaves the pool without a template but keeps both lists. Otherwise both lists are
// emptied without destroying anything, so a caller with instances still out must save Used first.
// A copy that cannot be made is skipped, which may leave fewer than `count` free.
bool PrefabPool::Initialize(PoolPrefabBase* source, int count, eng::Transform* root, PrefabPoolManager& ppm,
                            bool keepAsPrefabSource) {
    LastUseTime = Now();
    PrefabSource = source;
    if (!source) return false;
    Free.clear();
    Used.clear();
    for (int i = 0; i < count; ++i)
        if (PoolPrefabBase* inst = MakeInstance(root, ppm)) Free.emplace_back(inst);
    // Only a source that lives in a scene can be moved under the root; a loaded template belongs
    // to none.
    if (keepAsPrefabSource && source->gameObject()->scene()) source->transform()->SetParent(root, false);
    return true;
}

// With a template at hand the set-up is complete on return and `initCallBack` is not called.
// Otherwise true means only that the load was started: a failed load or an asset of the wrong kind
// leaves the pool as it was.
bool PrefabPool::InitializeAsync(eng::Transform* root, PrefabPoolManager& ppm, bool keepAsPrefabSource,
                                 std::function<void()> initCallBack) {
    if (PrefabSource) return Initialize(PrefabSource.get(), Count, root, ppm, keepAsPrefabSource);
    gf::ResourceComponent* resource = GameEntry::Resource();
    if (!resource) {
        GameLog().Warning("Pool {0} cannot load its template: no resource component.", AssetId);
        return false;
    }
    auto callbacks = std::make_shared<gf::LoadAssetCallbacks>();
    // The load may finish after the pool, the root or the manager is gone. The weak token is
    // tested before `this` is touched, and the other two are held as references that can go empty.
    callbacks->success = [this, alive = std::weak_ptr<char>(life_.alive), rootRef = eng::Ref<eng::Transform>(root),
                          ppmRef = eng::Ref<PrefabPoolManager>(&ppm), keepAsPrefabSource,
                          initCallBack = std::move(initCallBack)](const std::string&, const gf::AssetPtr& asset, float,
                                                                  const std::any&) {
        PrefabPoolManager* manager = ppmRef.get();
        if (alive.expired() || !manager) return;
        auto prefab = std::dynamic_pointer_cast<eng::Prefab>(asset);
        PoolPrefabBase* source = prefab && prefab->root() ? prefab->root()->GetComponent<PoolPrefabBase>() : nullptr;
        if (!source) {
            GameLog().Warning("Asset {0} is no pooled template.", AssetId);
            return;
        }
        if (Initialize(source, Count, rootRef.get(), *manager, keepAsPrefabSource) && initCallBack) initCallBack();
    };
    ResourceExtension::LoadAsset(resource, AssetId, gf::AssetType(typeid(eng::Prefab)), callbacks);
    return true;
}

// Gives a copy that is in neither list yet; the caller must add it. A copy without the pooled
// component is destroyed at once, so it does not stay behind in the scene. OnInit runs here,
// before the first OnSpawn.
PoolPrefabBase* PrefabPool::MakeInstance(eng::Transform* parent, PrefabPoolManager& ppm) {
    PoolPrefabBase* source = PrefabSource.get();
    if (!source) return nullptr;
    eng::GameObject* copy = eng::Instantiate(*source->gameObject(), parent);
    PoolPrefabBase* inst = copy ? copy->GetComponent<PoolPrefabBase>() : nullptr;
    if (!inst) {
        if (copy) eng::Destroy(copy);
        return nullptr;
    }
    // The instance finds its way back by this id, whatever the template file says.
    inst->AssetId = AssetId;
    inst->OnInit(ppm);
    return inst;
}

// The instance returned last goes out first. With two made and both out, a third call logs
// "T2-U2:F0", makes one more and leaves the pool at three.
PoolPrefabBase* PrefabPool::New(PrefabPoolManager& ppm) {
    LastUseTime = Now();
    // An instance destroyed from outside cannot be handed out.
    while (!Free.empty() && !Free.back()) Free.pop_back();
    std::erase_if(Used, [](const auto& r) { return !r; });
    PoolPrefabBase* inst = nullptr;
    if (Free.empty()) {
        if (!PrefabSource) PrefabSource = LoadSource();
        if (!PrefabSource) {
            GameLog().Warning("Pool {0} has no template to make an instance from.", AssetId);
            return nullptr;
        }
        GameLog().Warning("Pool too small: {0}", ToString());
        // An instance made on demand goes straight into use, so it is placed beside the manager
        // and not under it with the waiting ones.
        eng::Transform* managerParent = ppm.transform() ? ppm.transform()->parent() : nullptr;
        inst = MakeInstance(managerParent, ppm);
        if (!inst) {
            GameLog().Warning("Pool {0} could not make an instance.", AssetId);
            return nullptr;
        }
    } else {
        inst = Free.back().get();
        Free.pop_back();
    }
    Used.emplace_back(inst);
    // The mark and the new generation are set before OnSpawn, so a SpawnRef taken inside OnSpawn
    // is already valid and those from earlier lives are empty.
    inst->spawned_ = true;
    ++inst->spawnGeneration_;
    inst->OnSpawn(ppm);
    return inst;
}

// Dead entries are removed first so that they do not count as free. With two live ones free and a
// `count` of five, three are made.
int PrefabPool::Reserve(int count, eng::Transform* root, PrefabPoolManager& ppm) {
    while (!Free.empty() && !Free.back()) Free.pop_back();
    std::erase_if(Free, [](const auto& r) { return !r; });
    if (FreeCount() >= count) return 0;
    if (!PrefabSource) PrefabSource = LoadSource();
    if (!PrefabSource) {
        GameLog().Warning("Pool {0} has no template to make an instance from.", AssetId);
        return 0;
    }
    // Counts as a use, so an idle pool is not purged just after it was readied.
    LastUseTime = Now();
    int made = 0;
    while (FreeCount() < count) {
        PoolPrefabBase* inst = MakeInstance(root, ppm);
        if (!inst) {
            GameLog().Warning("Pool {0} could not make an instance.", AssetId);
            break;
        }
        Free.emplace_back(inst);
        ++made;
    }
    return made;
}

PoolPrefabBase* PrefabPool::Peek() const {
    for (const auto& r : Free)
        if (r) return r.get();
    for (const auto& r : Used)
        if (r) return r.get();
    return PrefabSource.get();
}

// `inst` must not be null. An instance that was not listed as used is still taken in, with a
// warning.
void PrefabPool::Delete(PoolPrefabBase* inst, PrefabPoolManager& ppm, eng::Transform* root) {
    LastUseTime = Now();
    if (Holds(Free, inst)) {
        GameLog().Warning("instance {0} is already in its pool; the second return was refused.",
                          inst->gameObject()->name());
        return;
    }
    // Cleared before OnDeSpawn, so handles to this life already read as empty there. The
    // generation stays the same until the next hand-out.
    inst->spawned_ = false;
    inst->OnDeSpawn(ppm);
    Free.emplace_back(inst);
    if (!Holds(Used, inst)) GameLog().Warning("instance {0} not found in used pool!?!", inst->gameObject()->name());
    std::erase_if(Used, [inst](const auto& r) { return r.get() == inst || !r; });
    if (root && inst->transform()->parent() != root) inst->transform()->SetParent(root, false);
}

// Used is left alone, so instances still out can come back later. The missing template is how the
// manager's Spawn knows that this pool must be set up again.
void PrefabPool::Purge() {
    PoolPrefabBase* source = PrefabSource.get();
    GameLog().Info("=========================对象很久未被使用，清理资源，资源名称={0}",
                   source && source->gameObject() ? source->gameObject()->name() : std::string());
    for (const auto& r : Free)
        if (PoolPrefabBase* inst = r.get()) eng::Destroy(inst->gameObject());
    PrefabSource.reset();
    Free.clear();
}

// A pool with anything handed out, or with nothing free to destroy, is kept however long it has
// been idle.
bool PrefabPool::NeedPurge() const {
    if (Resident || !Used.empty() || Free.empty()) return false;
    return Now() - LastUseTime > PrefabPoolManager::MAX_CLEAR_POOL_TIME;
}

}  // namespace RKGame
