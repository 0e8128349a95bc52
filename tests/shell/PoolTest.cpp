/*
 * Drives prefab pools through spawning, returning, idle purging, asynchronous set-up and timed
 * effects in a headless frame loop. The fixture writes prefab files, fills the asset table and
 * wakes a scene whose PrefabPoolManager carries the pool list. Tests then spawn by asset id
 * through that manager and judge the outcome from pool counts, instance state and logged messages.
 * Pools come into being on Init or on the first spawn, so most tests begin with none set up.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/PrefabLoader.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "ShellServices.h"
#include "framework/Framework.h"
#include "shell/AssetTable.h"
#include "shell/AssetTableXMLProvider.h"
#include "shell/AutoDestroy.h"
#include "shell/GameEntry.h"
#include "shell/PlinthResourceComponent.h"
#include "shell/PrefabPoolManager.h"
#include "support/Headless.h"

namespace RKGame {
namespace {

// Counts its callbacks and forwards each one to the base, so the normal activation work still
// takes place while the tests watch it.
class ProbeUnit : public ActivatablePoolPrefabBase {
    ENG_TYPE(ProbeUnit, ActivatablePoolPrefabBase)

public:
    int inits = 0, spawns = 0, despawns = 0;
    void OnInit(PrefabPoolManager& ppm) override {
        ++inits;
        ActivatablePoolPrefabBase::OnInit(ppm);
    }
    void OnSpawn(PrefabPoolManager& ppm) override {
        ++spawns;
        ActivatablePoolPrefabBase::OnSpawn(ppm);
    }
    void OnDeSpawn(PrefabPoolManager& ppm) override {
        ++despawns;
        ActivatablePoolPrefabBase::OnDeSpawn(ppm);
    }
};

// kMissing has an entry in the scene's pool list but no row in kTable, which makes its set-up
// fail. The other ids have both a row and a prefab file.
constexpr int kCrate = 30001, kCoin = 30002, kLamp = 30003, kBag = 30004, kMissing = 30009, kSpark = 30005;

// NWE has to equal the file names written in SetUp, because the row's folder, name and extension
// together form the asset path.
constexpr const char* kTable = R"(<?xml version="1.0" encoding="utf-8"?>
<AssetTable>
  <AssetInfo AID="30001" NWE="Crate#30001" RPA="Assets/GameMain/Resources/Prefabs" EXT="prefab" />
  <AssetInfo AID="30002" NWE="Coin#30002" RPA="Assets/GameMain/Resources/Prefabs" EXT="prefab" />
  <AssetInfo AID="30003" NWE="Lamp#30003" RPA="Assets/GameMain/Resources/Prefabs" EXT="prefab" />
  <AssetInfo AID="30004" NWE="Bag#30004" RPA="Assets/GameMain/Resources/Prefabs" EXT="prefab" />
  <AssetInfo AID="30005" NWE="Spark#30005" RPA="Assets/GameMain/Resources/Prefabs" EXT="prefab" />
</AssetTable>
)";

class PoolTest : public test::WithShellServices<test::Headless> {
protected:
    // Order matters here: component types are registered before any prefab or scene names them,
    // the framework components get one frame before InitBuiltinComponents, and the asset table is
    // filled before the pool scene wakes.
    void SetUp() override {
        Headless::SetUp();
        RegisterAssetTypes();
        RegisterPoolTypes();
        eng::RegisterType<ProbeUnit>();
        for (const char* name : {"Crate#30001", "Coin#30002", "Lamp#30003", "Bag#30004"})
            resources.Write(std::string("Prefabs/") + name + ".prefab",
                            std::string(R"({"name": ")") + name + R"(", "components": [{"type": "ProbeUnit"}]})");
        // Spark carries the plain base component instead of ProbeUnit, so the fixture's Spawn
        // helper would give null for it; its test calls the manager directly.
        resources.Write("Prefabs/Spark#30005.prefab", R"({"name": "Spark", "components": [
            {"type": "ActivatablePoolPrefabBase"}, {"type": "MeshFilter", "mesh": "Quad"},
            {"type": "AutoDestroy", "delayTime": 0.5, "fadout": false}]})");
        entry = eng::GameObject::Create("Entry");
        gf::AddFrameworkComponents(entry);
        entry->AddComponent<PlinthResourceComponent>();
        RunFrames(1);
        GameEntry::InitBuiltinComponents();
        AssetTableXMLProvider::Init(kTable);
        // The pool list as the launch scene gives it.
        auto scene = eng::PrefabLoader::ParseScene(R"({"name": "Pools", "roots": [{"name": "Holder", "children": [
            {"name": "PrefabPoolManager", "components": [{"type": "PrefabPoolManager",
              "PoolKeys": [30001, 30002, 30003, 30004, 30009, 30005],
              "PoolValues": [{"AssetId": 30001, "Count": 2}, {"Count": 1}, {"AssetId": 30003, "Count": 1, "Resident": true},
                             {"AssetId": 30004, "Count": 3}, {"AssetId": 30009, "Count": 4}, {"AssetId": 30005, "Count": 1}],
              "PoolInfo": ["crate", "coin", "lamp", "bag", "missing", "spark"]}]}]}]})",
                                                   "pools.scene");
        // PoolKeys, PoolValues and PoolInfo belong together by index: position 4, for example, is
        // key 30009, a count of 4 and the text "missing".
        ASSERT_TRUE(scene);
        eng::PrefabLoader::AttachAndWake(*scene, *eng::SceneManager::GetActiveScene());
        ppm = PrefabPoolManager::Instance();
        ASSERT_NE(ppm, nullptr);
    }
    void TearDown() override {
        StopPlayer();
        Headless::TearDown();
    }
    // Null can mean either a failed spawn or an instance of another type, since the cast yields
    // null for both.
    ProbeUnit* Spawn(int id) { return dynamic_cast<ProbeUnit*>(ppm->Spawn(id)); }
    int Warnings() const { return logs->Count(eng::LogType::Warning); }

    eng::GameObject* entry = nullptr;
    PrefabPoolManager* ppm = nullptr;
};

TEST_F(PoolTest, SceneConfiguresTheList) {
    ASSERT_EQ(ppm->PoolValues.size(), 6u);
    EXPECT_EQ(ppm->PoolValues[0].Count, 2);
    EXPECT_EQ(ppm->PoolValues[1].AssetId, kCoin);  // taken from its key
    EXPECT_TRUE(ppm->PoolValues[2].Resident);
    EXPECT_EQ(ppm->PoolInfo[3], "bag");
    // Waking the scene reads the list but sets up no crate pool yet.
    EXPECT_FALSE(ppm->IsInPool(kCrate));
}

TEST_F(PoolTest, GrowsWhenTooSmallAndReusesTheLastReturned) {
    ProbeUnit* a = Spawn(kCrate);
    ProbeUnit* b = Spawn(kCrate);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Warnings(), 0);
    ProbeUnit* c = Spawn(kCrate);
    ASSERT_TRUE(c);
    // The figures are those before growth: two in total, two used, none free. The third spawn then
    // adds an instance instead of failing.
    EXPECT_TRUE(logs->Contains("Pool too small: Crate#30001 T2-U2:F0"));
    EXPECT_EQ(c->transform()->parent(), ppm->transform()->parent());  // beside the manager, not under it
    for (ProbeUnit* u : {a, b, c}) {
        EXPECT_TRUE(u->gameObject()->activeSelf());
        EXPECT_EQ(u->AssetId, kCrate);
        // OnInit runs once in an instance's life, OnSpawn on every spawn; the reuse of c further
        // down leaves inits at 1.
        EXPECT_EQ(u->inits, 1);
        EXPECT_EQ(u->spawns, 1);
    }
    EXPECT_EQ(ppm->GetPool(kCrate)->UsedCount(), 3);

    // The order of return matters: c goes back last, so it is the one the next spawn must hand
    // out.
    for (ProbeUnit* u : {a, b, c}) ppm->Despawn(u);
    EXPECT_EQ(ppm->GetPool(kCrate)->FreeCount(), 3);
    EXPECT_EQ(ppm->GetPool(kCrate)->UsedCount(), 0);
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(c->transform()->parent(), ppm->transform());

    // The generation tells one life of a reused instance from the next. A SpawnRef made while c
    // lies in the pool is empty, and one made during a life turns empty when that life ends,
    // although the object itself still exists.
    const uint32_t life = c->SpawnGeneration();
    SpawnRef<ProbeUnit> old(c);
    EXPECT_FALSE(old);  // already returned
    EXPECT_EQ(Spawn(kCrate), c);
    EXPECT_EQ(c->SpawnGeneration(), life + 1);
    EXPECT_EQ(c->inits, 1);
    SpawnRef<ProbeUnit> current(c);
    EXPECT_TRUE(current);
    ppm->Despawn(c);
    EXPECT_FALSE(current);
}

TEST_F(PoolTest, RefusedReturnsAndFailedSpawns) {
    ProbeUnit* a = Spawn(kCrate);
    ASSERT_TRUE(a);
    ppm->Despawn(a);
    ppm->Despawn(a);
    EXPECT_TRUE(logs->Contains("is already in its pool; the second return was refused."));
    // Two is the configured count: the returned crate plus the one not yet used. Accepting the
    // second return would have made it three and let two spawns share one object.
    EXPECT_EQ(ppm->GetPool(kCrate)->FreeCount(), 2);
    EXPECT_EQ(a->despawns, 1);

    // An instance whose id has no pool is left as it is.
    eng::GameObject* loose = eng::GameObject::Create("Loose");
    ProbeUnit* stray = loose->AddComponent<ProbeUnit>();
    // kBag is a configured id, but nothing has spawned it here, so no pool exists to take the
    // stray back.
    stray->AssetId = kBag;
    ppm->Despawn(stray);
    EXPECT_TRUE(loose->activeSelf());
    EXPECT_EQ(stray->despawns, 0);
    // A null argument must be tolerated; there is nothing to assert beyond getting past the call.
    ppm->Despawn(nullptr);

    // 4242 is in no list, so the message ends after the id and a space, where 30009 below is
    // followed by its info text.
    EXPECT_EQ(ppm->Spawn(4242), nullptr);
    EXPECT_TRUE(logs->Contains("Pool not found for 4242 "));
    EXPECT_EQ(ppm->Spawn(kMissing), nullptr);
    // The index is the zero-based position in PoolKeys.
    EXPECT_TRUE(logs->Contains("Failed to initialize prefab pool, index: 4, key: 30009, info: missing"));
    EXPECT_TRUE(logs->Contains("Pool not found for 30009 missing"));
    EXPECT_FALSE(ppm->IsInPool(kMissing));
}

TEST_F(PoolTest, StartUpSetsUpOnlyMarkedPools) {
    ppm->Init();
    EXPECT_TRUE(logs->Contains("Pool creation: "));
    EXPECT_TRUE(ppm->IsInPool(kCrate));  // count 2
    EXPECT_TRUE(ppm->IsInPool(kLamp));   // resident
    EXPECT_TRUE(ppm->IsInPool(kBag));    // count 3
    EXPECT_FALSE(ppm->IsInPool(kCoin));  // one instance: made on first spawn
    EXPECT_TRUE(logs->Contains("Failed to initialize prefab pool, index: 4, key: 30009, info: missing"));
    // Crate, lamp and bag add up to six. Coin and spark are single, non-resident entries that wait
    // for their first spawn, and the missing entry contributes nothing.
    EXPECT_EQ(ppm->GetTotalCount(), 2 + 1 + 3);
    EXPECT_EQ(ppm->PoolInfoDictionary().at(kBag), "bag");
}

// Frames of a quarter second stand in for the clock: checks every 5 s of game time, idleness in real time.
TEST_F(PoolTest, IdlePoolsArePurgedOnePerCheck) {
    constexpr float dt = 0.25f;
    // Turns seconds into a number of frames: 39 s at 0.25 s a frame gives 156.
    const auto seconds = [](float s) { return static_cast<int>(s / dt); };
    ppm->Init();
    ProbeUnit* held = Spawn(kCoin);  // a pool with an instance out is never purged
    ASSERT_TRUE(held);
    ProbeUnit* crate = Spawn(kCrate);
    // Refers to the game object rather than the component, so its destruction can be seen after
    // the purge.
    eng::Ref<eng::GameObject> crateObject(crate->gameObject());
    ppm->Despawn(crate);
    // Taken after the return, so the idle time measured from here is no longer than the pool's
    // real one and the later lower bound holds.
    const float setUp = eng::Time::realtimeSinceStartup();

    RunFrames(seconds(39), dt);
    EXPECT_TRUE(ppm->IsInPool(kCrate));
    // Game time stopped: the countdown waits, while idleness goes on in real time.
    eng::Time::set_timeScale(0.0f);
    // These 30 s bring the real idle time to about 69 s, past the limit, yet no purge may happen
    // while game time stands still.
    RunFrames(seconds(30), dt);
    EXPECT_TRUE(ppm->IsInPool(kCrate));
    EXPECT_TRUE(ppm->IsInPool(kBag));
    eng::Time::set_timeScale(1.0f);

    // 21 frames cover one whole check interval of 5 s, whatever was left of the countdown when
    // time stopped.
    ASSERT_TRUE(RunUntil([&] { return !ppm->IsInPool(kCrate) || !ppm->IsInPool(kBag); }, seconds(5) + 1, dt));
    EXPECT_GT(eng::Time::realtimeSinceStartup() - setUp, PrefabPoolManager::MAX_CLEAR_POOL_TIME);
    // The two bools add up as integers, so 1 means that exactly one pool is gone. The other
    // follows on the very next frame.
    EXPECT_EQ(ppm->IsInPool(kCrate) + ppm->IsInPool(kBag), 1);  // one per check
    RunFrames(1, dt);
    EXPECT_FALSE(ppm->IsInPool(kCrate));
    EXPECT_FALSE(ppm->IsInPool(kBag));
    EXPECT_TRUE(logs->Contains("=========================对象很久未被使用，清理资源，资源名称=Bag#30004"));
    EXPECT_FALSE(crateObject);  // purged instances are destroyed
    // Another minute of idling must not touch the resident lamp pool or the coin pool, whose
    // instance is still out.
    RunFrames(seconds(60), dt);
    EXPECT_TRUE(ppm->IsInPool(kLamp));
    EXPECT_TRUE(ppm->IsInPool(kCoin));
}

TEST_F(PoolTest, SpawnAfterPurgeSetsThePoolUpAgain) {
    ProbeUnit* crate = Spawn(kCrate);
    ppm->Despawn(crate);
    ppm->Purge();  // keeps the pool, without template or free instances
    RunFrames(1);
    EXPECT_EQ(ppm->GetPool(kCrate)->FreeCount(), 0);
    ProbeUnit* again = Spawn(kCrate);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->AssetId, kCrate);
    EXPECT_EQ(ppm->GetPool(kCrate)->TotalCount(), 2);  // the configured count, not a grown pool
    EXPECT_FALSE(logs->Contains("Pool too small"));

    ppm->Despawn(again);
    // 200 frames of 0.25 s make 50 s, enough for the idle limit and the check that follows it.
    RunFrames(200, 0.25f);  // idle purge removes the pool
    ASSERT_FALSE(ppm->IsInPool(kCrate));
    ProbeUnit* fresh = Spawn(kCrate);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(ppm->GetPool(kCrate)->TotalCount(), 2);  // the configured count again
    EXPECT_EQ(ppm->GetPool(kCrate)->UsedCount(), 1);
}

TEST_F(PoolTest, AsyncSetUpWaitsForTheTemplate) {
    // This pool stands outside the manager's lists; the manager only serves as parent and context.
    PrefabPool pool;
    pool.AssetId = kBag;
    pool.Count = 3;
    int ready = 0;
    ASSERT_TRUE(pool.InitializeAsync(ppm->transform(), *ppm, false, [&] { ++ready; }));
    // True from InitializeAsync means the load was started, so no instances exist until the
    // callback reports.
    EXPECT_EQ(pool.FreeCount(), 0);
    ASSERT_TRUE(RunUntil([&] { return ready == 1; }, 30));
    EXPECT_EQ(pool.FreeCount(), 3);
    EXPECT_EQ(pool.New(*ppm)->AssetId, kBag);

    // A pool gone before its template arrives is not touched.
    auto gone = std::make_unique<PrefabPool>();
    gone->AssetId = kCoin;
    ASSERT_TRUE(gone->InitializeAsync(ppm->transform(), *ppm, false, [&] { ++ready; }));
    gone.reset();
    // Leaves ample frames for the coin template to arrive. A count still at 1 shows that the
    // destroyed pool's callback did not run.
    RunFrames(30);
    EXPECT_EQ(ready, 1);
}

TEST_F(PoolTest, CreatePoolRenumbersTakenIds) {
    eng::GameObject* tmpl = eng::GameObject::Create("Template");
    auto* unit = tmpl->AddComponent<ProbeUnit>();
    unit->AssetId = 777;
    // The result says whether the id had to be replaced, not whether a pool was made. 777 is free
    // at first and gives false; the next two calls find the template's id taken and move on to
    // INT_MIN + 1 and INT_MIN + 2.
    EXPECT_FALSE(ppm->CreatePool(unit, 2, false));
    EXPECT_TRUE(ppm->CreatePool(unit, 2, false));
    EXPECT_EQ(unit->AssetId, INT_MIN + 1);
    EXPECT_TRUE(ppm->CreatePool(unit, 2, false));
    EXPECT_EQ(unit->AssetId, INT_MIN + 2);
    EXPECT_EQ(ppm->PoolKeys.back(), INT_MIN + 2);
    EXPECT_EQ(ppm->PoolInfo.back(), "Template");
    // By now the shared template carries INT_MIN + 2, so the instance must get its id from its
    // pool and not from the template.
    auto* made = Spawn(INT_MIN + 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->AssetId, INT_MIN + 1);
}

TEST_F(PoolTest, AutoDestroyReturnsPooledEffectsAndCountsAgain) {
    struct Case {
        bool fade;
        float removedAfter;  ///< seconds: the delay, plus a second of fading
    };
    for (const Case c : {Case{false, 0.5f}, Case{true, 1.5f}}) {
        // Clears the old pools before the three lists are replaced together, which keeps their
        // indexes matched.
        ppm->Clear();
        ppm->PoolKeys = {kSpark};
        PrefabPool entry;
        entry.AssetId = kSpark;
        entry.Count = 1;
        ppm->PoolValues = {entry};
        ppm->PoolInfo = {"spark"};
        // With a count of 1 the second life reuses the same instance, which shows whether the
        // timer starts afresh.
        for (int life = 0; life < 2; ++life) {
            PoolPrefabBase* fx = ppm->Spawn(kSpark);
            ASSERT_TRUE(fx);
            auto* timer = fx->GetComponent<AutoDestroy>();
            timer->fadout = c.fade;
            RunFrames(1, 0.1f);
            // One frame of 0.1 s has passed. A timer carried over from the first life would
            // already stand near 0.5 s or more.
            EXPECT_LT(timer->Elapsed(), 0.15f) << "life " << life;
            // Starts at 0.1 for the frame already run; the 5 s limit keeps a timer that does not
            // fire from hanging the test.
            float alive = 0.1f;
            while (fx->IsSpawned() && alive < 5.0f) {
                RunFrames(1, 0.1f);
                alive += 0.1f;
            }
            EXPECT_FALSE(fx->IsSpawned());
            EXPECT_NEAR(alive, c.removedAfter, 0.25f) << "fade " << c.fade;
            auto mesh = fx->GetComponent<eng::MeshFilter>()->sharedMesh();
            // A fade must leave the vertex alpha at 1 again, or the next life of the pooled effect
            // would start out transparent.
            if (c.fade && mesh && !mesh->colors.empty()) {
                EXPECT_FLOAT_EQ(mesh->colors[0].a, 1.0f);
            }
        }
    }
    // Without a pooled-template component the object is destroyed.
    eng::GameObject* loose = eng::GameObject::Create("Loose");
    loose->AddComponent<AutoDestroy>()->delayTime = 0.2f;
    eng::Ref<eng::GameObject> ref(loose);
    RunFrames(5, 0.1f);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace RKGame
