#pragma once
// One pool: a template, the instances waiting (Free) and handed out (Used). A configured entry of the
// pool manager's list is a PrefabPool too; the manager sets up its own copy from it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "shell/PoolPrefabBase.h"

namespace eng {
class Transform;
}

namespace RKGame {

class PrefabPoolManager;

class PrefabPool {
public:
    static void Reflect(eng::StructReflector<PrefabPool>& r);

    eng::Ref<PoolPrefabBase> PrefabSource;  ///< the template; loaded by AssetId when none is given
    int Count = 10;                         ///< instances made at set-up
    int AssetId = 0;
    bool Resident = false;     ///< never purged
    float LastUseTime = 0.0f;  ///< real seconds since start of the last set-up, hand-out or return
    std::vector<eng::Ref<PoolPrefabBase>> Free;
    std::vector<eng::Ref<PoolPrefabBase>> Used;

    int FreeCount() const { return static_cast<int>(Free.size()); }
    int UsedCount() const { return static_cast<int>(Used.size()); }
    int TotalCount() const { return FreeCount() + UsedCount(); }
    /// "{name} T{total}-U{used}:F{free}".
    std::string ToString() const;

    /// Set-up from PrefabSource, loading it by AssetId when there is none; false without a template.
    bool Initialize(eng::Transform* root, PrefabPoolManager& ppm, bool keepAsPrefabSource);
    bool Initialize(PoolPrefabBase* source, int count, eng::Transform* root, PrefabPoolManager& ppm,
                    bool keepAsPrefabSource);
    /// As Initialize with a template at hand; otherwise starts loading it by AssetId and answers true at
    /// once, setting the pool up (then calling `initCallBack`) when the load succeeds.
    bool InitializeAsync(eng::Transform* root, PrefabPoolManager& ppm, bool keepAsPrefabSource,
                         std::function<void()> initCallBack = {});
    /// Hands an instance out, growing the pool by one when none is free; null without a template.
    PoolPrefabBase* New(PrefabPoolManager& ppm);
    /// Makes instances under `root` until `count` are free, without the growth warning: for a caller
    /// about to take that many at once. Returns how many it made.
    int Reserve(int count, eng::Transform* root, PrefabPoolManager& ppm);
    /// The first free instance, else the first used one, else the template.
    PoolPrefabBase* Peek() const;
    /// Takes an instance back under `root`; a second return of a free instance is refused.
    void Delete(PoolPrefabBase* inst, PrefabPoolManager& ppm, eng::Transform* root);
    /// Destroys the free instances and forgets the template.
    void Purge();
    bool NeedPurge() const;

private:
    /// Tells a pending load whether this pool still exists; a copy is another pool with its own token.
    struct LifeToken {
        std::shared_ptr<char> alive = std::make_shared<char>();
        LifeToken() = default;
        LifeToken(const LifeToken&) {}
        LifeToken& operator=(const LifeToken&) { return *this; }
    };

    PoolPrefabBase* MakeInstance(eng::Transform* parent, PrefabPoolManager& ppm);
    PoolPrefabBase* LoadSource() const;

    LifeToken life_;
};

}  // namespace RKGame
