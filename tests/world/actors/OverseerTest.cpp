// The overseer: its patrol path over the belts, the slap sequence at a judged belt, and its pad
// (the ring fill, a paid patrol, and giving the pad back when there is nothing to patrol).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BossFixture.h"
#include "world/actors/Overseer.h"
#include "world/actors/OverseerPlatform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/Transform.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"
#include "world/EffectBase.h"
#include "world/RewardedPropsManager.h"

namespace RKGame {
namespace {

constexpr int kPad = 20040, kOverseer = 20041, kSleeper = 21030;

class OverseerWorld : public test::BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        resources.Write("Prefabs/Overseer#20041.prefab", Packaged("World/Overseer/Overseer#20041.prefab"));
        resources.Write("Prefabs/OverseerPad#20040.prefab", Packaged("World/Overseer/OverseerPlatform#20040.prefab"));
        resources.Write("Prefabs/Sleeper#21030.prefab",
                        R"({"name": "Sleeper", "components": [{"type": "SleepyWorker"}]})");
        std::string extra = test::AssetRows({"Overseer#20041", "OverseerPad#20040", "Sleeper#21030"});
        assetTable.insert(assetTable.find("</AssetTable>"), extra);
    }

    void Start() {
        BootBoss();
        auto* pools = PrefabPoolManager::Instance();
        for (int id : {kPad, kOverseer, kSleeper}) {
            pools->PoolKeys.push_back(id);
            PrefabPool pool;
            pool.Count = 2;
            pool.AssetId = id;
            pools->PoolValues.push_back(std::move(pool));
        }
        eng::NavMeshBuildInput in;
        in.groundBoxes.push_back(eng::NavMeshBox::Axis({0, -0.5f, 0}, {200, 1, 200}));
        ASSERT_TRUE(player->Service<eng::NavigationWorld>().Build(in));
    }

    /// A belt at `at` facing `yaw` with `workers` workers (asleep when `asleep`).
    ConveyorBelt* Belt(eng::Vector3 at, float yaw, int workers, bool asleep = false) {
        auto* b = dynamic_cast<ConveyorBelt*>(
            Creator().CreateUnit(test::ids::Belt, nullptr, at, {0, yaw, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(b, nullptr);
        for (int i = 0; b && i < workers; ++i) Sleeper(*b, at + eng::Vector3{1.0f * i, 0, 1}, asleep);
        return b;
    }
    test::SleepyWorker* Sleeper(ConveyorBelt& belt, eng::Vector3 at, bool asleep) {
        auto* w = dynamic_cast<test::SleepyWorker*>(
            Creator().CreateUnit(kSleeper, nullptr, at, {0, 30, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        w->workingDuration = -1;
        w->curWorkerState = asleep ? WorkerState::Sleeping : WorkerState::Working;
        belt.AddWorker(*w);
        return w;
    }
    OverseerPlatform* Pad(eng::Vector3 at = {0, 0, -10}) {
        auto* pad = dynamic_cast<OverseerPlatform*>(GM().CreatOverseerPlatform(nullptr, at, {0, 0, 0}));
        EXPECT_NE(pad, nullptr);
        Advance(0.7f);  // the overseer stands on the pad a moment after it
        EXPECT_TRUE(pad && pad->overseer);
        return pad;
    }
    template <class T>
    static std::vector<T*> Out(int assetId) {
        std::vector<T*> out;
        if (const PrefabPool* pool = PrefabPoolManager::Instance()->GetPool(assetId))
            for (const auto& ref : pool->Used)
                if (auto* t = dynamic_cast<T*>(ref.get()); t && t->IsSpawned()) out.push_back(t);
        return out;
    }
    static std::string State(Overseer& o) {
        gf::Fsm<Overseer>* fsm = o.OverseerFsm();
        return fsm ? fsm->CurrentStateName() : std::string();
    }
    static bool InState(Overseer& o, const char* name) {
        const std::string s = State(o);
        return s.size() >= std::string(name).size() &&
               s.compare(s.size() - std::string(name).size(), std::string::npos, name) == 0;
    }
    static eng::Collider& BossCollider() { return *GM().bossUnit()->GetComponent<eng::Collider>(); }
    static float Dist(eng::Vector3 a, eng::Vector3 b) { return (a - b).magnitude(); }
};

TEST_F(OverseerWorld, PatrolPathVisitsQualifyingBeltsOutFromTheSecondAndBackToTheFirst) {
    Start();
    // Which belts qualify (has workers and is active) and the expected points as belt index + judging flag.
    struct Case {
        const char* name;
        std::vector<int> workers;  ///< per belt; -1: an inactive belt with a worker
        std::vector<std::pair<int, bool>> points;
    };
    const auto visit = [](int i) { return std::vector<std::pair<int, bool>>{{i, false}, {i, true}, {i, false}}; };
    const auto cat = [](std::vector<std::vector<std::pair<int, bool>>> parts) {
        std::vector<std::pair<int, bool>> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<Case> cases = {
        {"three belts", {1, 2, 1}, cat({visit(1), visit(2), visit(1), visit(0)})},
        {"two belts", {1, 1}, cat({visit(1), visit(0)})},
        {"last without workers", {1, 1, 0}, cat({visit(1), visit(1), visit(0)})},
        {"one qualifying", {0, 2, -1}, {{1, true}, {1, true}}},
        {"inactive and empty only", {0, -1}, {}},
        {"no belts", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ConveyorBelt*> belts;
        for (size_t i = 0; i < c.workers.size(); ++i) {
            ConveyorBelt* b = Belt({20.0f * static_cast<float>(i), 0, 0}, 0, c.workers[i] == 0 ? 0 : 1);
            ASSERT_NE(b, nullptr);
            if (c.workers[i] < 0) b->gameObject()->SetActive(false);
            belts.push_back(b);
        }
        const auto path = Overseer::PatrolPath(belts);
        ASSERT_EQ(path.size(), c.points.size());
        for (size_t i = 0; i < path.size(); ++i) {
            EXPECT_EQ(path[i].conveyorBelt.get(), belts[c.points[i].first]) << i;
            EXPECT_EQ(path[i].isShout, c.points[i].second) << i;
        }
        for (ConveyorBelt* b : belts) b->DoRecycle();
        RunFrames(1, kDt);
    }

    // The points lie ahead of and beside a turned belt: facing +x, its right is -z.
    ConveyorBelt* a = Belt({10, 0, 5}, 90, 1);
    ConveyorBelt* b = Belt({-10, 0, 5}, 90, 1);
    const auto two = Overseer::PatrolPath({a, b});
    ASSERT_EQ(two.size(), 6u);
    EXPECT_LT(Dist(two[0].pos, {-10 + 12, 0, 5}), 1e-3f);
    EXPECT_LT(Dist(two[1].pos, {-10 + 3, 0, 5 + 4}), 1e-3f);
    const auto one = Overseer::PatrolPath({a});
    ASSERT_EQ(one.size(), 2u);
    EXPECT_LT(Dist(one[0].pos, {10 + 3, 0, 5 + 4}), 1e-3f);
    EXPECT_LT(Dist(one[1].pos, {10, 0, 5 + 4}), 1e-3f);
}

TEST_F(OverseerWorld, JudgingSlapsEverySleeperAtOnceWithAlternateHandsThenMovesOn) {
    Start();
    ConveyorBelt* belt = Belt({0, 0, 0}, 0, 0);
    ASSERT_NE(belt, nullptr);
    std::vector<test::SleepyWorker*> sleepers;
    for (int i = 0; i < 3; ++i) sleepers.push_back(Sleeper(*belt, {2.0f * i, 0, 2}, true));
    test::SleepyWorker* awake = Sleeper(*belt, {8, 0, 2}, false);
    OverseerPlatform* pad = Pad();
    ASSERT_TRUE(pad && awake);
    Overseer* o = pad->overseer.get();
    o->slapWorkerCount = 1;  // the hands carry on from earlier slaps
    o->NavPath = {NavPointInfo(Overseer::GetBeltShoutPoint(*belt), belt, true), NavPointInfo({5, 0, -5}, belt, false)};

    // A point that is not a judging one, or a belt where nobody sleeps, is passed by.
    Overseer idle;
    EXPECT_FALSE(idle.CheckSleepWorkerAndHit());

    ASSERT_TRUE(o->CheckSleepWorkerAndHit());
    EXPECT_FALSE(o->Agent()->enabled());
    Advance(0.5f);
    for (auto* s : sleepers) EXPECT_TRUE(s->slaps.empty());
    EXPECT_TRUE(Out<SlapHand>(test::bossids::Hand).empty());
    Advance(0.15f);
    const auto hands = Out<SlapHand>(test::bossids::Hand);
    ASSERT_EQ(hands.size(), 3u);
    RunFrames(1, kDt);
    std::vector<std::string> sides;
    for (auto* h : hands) sides.push_back(h->animator->GetCurrentAnimatorStateInfo(0).name);
    EXPECT_EQ(sides, (std::vector<std::string>{"Slap_R", "Slap_L", "Slap_R"}));
    EXPECT_EQ(o->slapWorkerCount, 4);
    for (auto* s : sleepers) EXPECT_EQ(s->slaps.size(), 1u);
    EXPECT_TRUE(awake->slaps.empty());
    EXPECT_LT(Dist(hands[0]->transform()->position(),
                   sleepers[0]->transform()->position() + eng::Vector3{0.58f, 1.08f, -0.892f}),
              1e-3f);
    EXPECT_TRUE(Out<EffectBase>(test::bossids::SlapFx).empty());
    Advance(0.3f);
    EXPECT_EQ(Out<EffectBase>(test::bossids::SlapFx).size(), 3u);

    // At 2 s the overseer walks on to the next point.
    EXPECT_EQ(o->NavPath.size(), 2u);
    Advance(1.1f);
    EXPECT_TRUE(o->Agent()->enabled());
    ASSERT_EQ(o->NavPath.size(), 1u);
    EXPECT_EQ(o->OverseerCurrentState(), OverseerState::OverseerMove);
    EXPECT_LT(Dist(o->Agent()->destination(), {5, 0, -5}), 0.5f);
}

TEST_F(OverseerWorld, PadFillsOnlyWhileTheBossStaysAndAPaidPatrolLocksItUntilTheWalkBack) {
    Start();
    OverseerPlatform* pad = Pad();
    ASSERT_NE(pad, nullptr);
    Overseer* o = pad->overseer.get();
    EXPECT_TRUE(InState(*o, "OverseerWait")) << State(*o);
    EXPECT_EQ(o->OverseerCurrentState(), OverseerState::OverseerWait);
    EXPECT_TRUE(o->CueBgObj->activeSelf());
    EXPECT_FALSE(o->FillMeshRender->gameObject()->activeSelf());

    // Leaving before the ring is full resets it; a second entry starts again from 0.
    pad->TriggerEnter(BossCollider());
    Advance(0.5f);
    EXPECT_NEAR(pad->angle(), 180, 20);
    pad->TriggerExit(BossCollider());
    EXPECT_EQ(pad->angle(), 0);
    EXPECT_FALSE(pad->IsFilling());
    pad->TriggerEnter(BossCollider());
    Advance(0.2f);
    EXPECT_LT(pad->angle(), 90);
    pad->TriggerExit(BossCollider());

    // The reward starts the patrol: the pad is off, the bar runs, the overseer walks the belts.
    ConveyorBelt* a = Belt({-10, 0, 10}, 0, 1);
    ConveyorBelt* b = Belt({10, 0, 10}, 0, 1, true);
    ASSERT_TRUE(a && b);
    pad->OverseerStart();
    EXPECT_TRUE(o->IsOnPatrol());
    EXPECT_FALSE(pad->trigger->enabled());
    EXPECT_FALSE(pad->ring->gameObject()->activeSelf());
    EXPECT_TRUE(RewardedPropsManager::IsActive(RewardedPropsEventType::OverseerActivate));
    EXPECT_TRUE(o->FillMeshRender->gameObject()->activeSelf());
    EXPECT_FALSE(o->CueBgObj->activeSelf());
    RunFrames(2, kDt);
    EXPECT_TRUE(InState(*o, "OverseerMove")) << State(*o);
    pad->OverseerStart();  // a second reward buys nothing more
    pad->StartFill();
    EXPECT_FALSE(pad->IsFilling());
    Advance(90);
    EXPECT_NEAR(o->FillPercentage(), 0.5f, 0.02f);
    EXPECT_TRUE(o->IsOnPatrol());

    // Time up: the lap is finished, then it walks back, stops on its pad and gives the pad back.
    ASSERT_TRUE(RunUntil([&] { return !o->IsOnPatrol(); }, 20000, 0.05f)) << State(*o);
    EXPECT_TRUE(o->isTimeUp);
    RunFrames(2, kDt);
    EXPECT_TRUE(InState(*o, "OverseerWait")) << State(*o);
    EXPECT_LT(Dist(o->transform()->position(), o->OverseerInitPos), 1.0f);
    EXPECT_TRUE(pad->trigger->enabled());
    EXPECT_TRUE(pad->ring->gameObject()->activeSelf());
    EXPECT_EQ(o->FillPercentage(), 0);
    EXPECT_FALSE(b->workers.front()->CurWorkerState() == WorkerState::Sleeping);
}

TEST_F(OverseerWorld, APaidPatrolWithoutBeltsOrAfterThePadWentAwayWastesNothing) {
    Start();
    OverseerPlatform* pad = Pad();
    ASSERT_NE(pad, nullptr);
    Overseer* o = pad->overseer.get();
    Belt({10, 0, 10}, 0, 0);  // a belt nobody works at

    pad->OverseerStart();
    EXPECT_FALSE(o->IsOnPatrol());
    EXPECT_TRUE(pad->trigger->enabled());
    EXPECT_TRUE(pad->ring->gameObject()->activeSelf());
    EXPECT_FALSE(RewardedPropsManager::IsActive(RewardedPropsEventType::OverseerActivate));
    RunFrames(3, kDt);
    EXPECT_TRUE(InState(*o, "OverseerWait")) << State(*o);
    EXPECT_TRUE(o->CueBgObj->activeSelf());

    // A patrol whose belts went away during the lap walks back and gives the pad back.
    Belt({-10, 0, 10}, 0, 1);
    Belt({12, 0, 10}, 0, 1);
    pad->OverseerStart();
    ASSERT_TRUE(o->IsOnPatrol());
    RunFrames(5, kDt);
    for (const auto& b : GM().ConveyorBelts())
        if (b) b->gameObject()->SetActive(false);
    ASSERT_TRUE(RunUntil([&] { return !o->IsOnPatrol(); }, 6000, 0.05f)) << State(*o);
    EXPECT_TRUE(pad->trigger->enabled());

    // The pad going away with its overseer leaves nothing behind; a late reward does nothing.
    pad->DoRecycle();
    RunFrames(1, kDt);
    EXPECT_FALSE(pad->overseer);
    EXPECT_TRUE(Out<Overseer>(kOverseer).empty());
}

}  // namespace
}  // namespace RKGame
