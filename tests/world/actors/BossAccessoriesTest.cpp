// What the boss shows and does with his hands: the suitcase under the special states, slapping
// sleeping workers awake with the pooled hand, and the chair.
#include <gtest/gtest.h>

#include "BossFixture.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "shell/PrefabPool.h"
#include "world/EffectBase.h"

namespace RKGame {
namespace {

constexpr int kShirt = 2;

class BossAccessoriesTest : public test::BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        BootBoss();
    }
    static std::string Layer(eng::Animator* a, int layer) {
        auto next = a->GetNextAnimatorStateInfo(layer);
        return next.valid() ? next.name : a->GetCurrentAnimatorStateInfo(layer).name;
    }
    void CarryOne() {
        ASSERT_TRUE(boss()->AddItem(*MakeItem(kShirt, boss()->transform()->position())));
        ASSERT_TRUE(LandAll());
    }
    void SitOnChair() {
        User().UseTransportation(Transportation::ChairId);
        RunFrames(3, kDt);  // the seat pose follows a moment later
    }
    test::SleepyWorker* MakeWorker(eng::Vector3 offset) {
        auto* go = eng::GameObject::Create("Worker");
        go->transform()->set_position(boss()->transform()->position() + offset);
        auto* worker = go->AddComponent<test::SleepyWorker>();
        worker->workingDuration = -1;
        worker->curWorkerState = WorkerState::Sleeping;
        // Solid, as at a real table: the boss is pushed back and still touches it.
        auto* box = go->AddComponent<eng::BoxCollider>();
        box->set_size({0.4f, 2, 0.4f});
        return worker;
    }
    /// The handed-out instances of a pool.
    template <class T>
    static std::vector<T*> Out(int assetId) {
        std::vector<T*> out;
        if (const PrefabPool* pool = PrefabPoolManager::Instance()->GetPool(assetId))
            for (const auto& ref : pool->Used)
                if (auto* t = dynamic_cast<T*>(ref.get()); t && t->IsSpawned()) out.push_back(t);
        return out;
    }
    static std::vector<SlapHand*> Hands() { return Out<SlapHand>(test::bossids::Hand); }
};

TEST_F(BossAccessoriesTest, SuitcaseFollowsCarryingPayingAndTheChair) {
    struct Case {
        const char* name;
        bool chair, carry, spend;
        bool shown;         ///< the suitcase
        const char* upper;  ///< upper-body layer
    };
    const Case cases[] = {
        {"standing", false, false, false, true, "None"},
        {"paying", false, false, true, true, "Idle_getsomething"},
        {"carrying", false, true, false, false, "Idle_getsomething"},
        {"paying while carrying", false, true, true, false, "Idle_getsomething"},
        {"on the chair", true, false, false, false, "None"},
        {"paying on the chair", true, false, true, true, "Idle_getsomething"},
        {"carrying on the chair", true, true, false, false, "Idle_getsomething"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User().UseTransportation(0);
        GM().InitPlayer();
        boss()->ClearItems();
        boss()->SpendMoney(false);  // the flags belong to the instance and outlive its respawn
        if (c.chair) SitOnChair();
        if (c.carry) CarryOne();
        if (c.spend) boss()->SpendMoney(true);
        RunFrames(10, kDt);
        EXPECT_EQ(control()->suitcase->IsShown(), c.shown);
        EXPECT_EQ(control()->suitcase->isSpendingMoney, c.spend);
        EXPECT_EQ(control()->GetSpState(BossSpState::SpendState), c.spend);
        EXPECT_EQ(Layer(control()->bossAniamtor.get(), 1), c.upper);
        EXPECT_EQ(boss()->collectPoint->parent(), c.carry ? control()->transform() : control()->suitcase->transform());
    }
    EXPECT_EQ(Layer(control()->bossAniamtor.get(), 0), "Idle_BossChair");
}

TEST_F(BossAccessoriesTest, PuttingTheGoodsDownEndsAPaymentAndBringsTheSuitcaseBack) {
    CarryOne();
    boss()->SpendMoney(true);
    EXPECT_FALSE(control()->suitcase->IsShown());
    AdvanceClock(1000);
    ResourceItem* item = boss()->ReduceStackItem(ItemCollectType::Stack);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(control()->GetSpState(BossSpState::CarryState));
    EXPECT_FALSE(control()->GetSpState(BossSpState::SpendState));
    EXPECT_FALSE(control()->suitcase->isSpendingMoney);
    EXPECT_TRUE(control()->suitcase->IsShown());

    // Coins reaching him play the suitcase's collect, but not while he pays.
    auto* suitcase = control()->suitcase->AtSuitcase.get();
    boss()->CollectMoney();
    RunFrames(1, kDt);
    EXPECT_EQ(suitcase->GetCurrentAnimatorStateInfo(0).name, "CollectMoney");
    boss()->SpendMoney(true);
    RunFrames(1, kDt);
    boss()->CollectMoney();
    RunFrames(1, kDt);
    EXPECT_EQ(suitcase->GetCurrentAnimatorStateInfo(0).name, "SpendMoney");
}

TEST_F(BossAccessoriesTest, WalkingIntoSleepingWorkersSlapsEachAwakeOnceWithAlternateHands) {
    // The boss faces +z: +x is his right.
    boss()->transform()->set_localEulerAngles({0, 0, 0});
    test::SleepyWorker* right = MakeWorker({0.6f, 0, 0.3f});
    RunFrames(2, 0.02f);
    ASSERT_EQ(right->slaps, std::vector<bool>{false});
    auto hands = Hands();
    ASSERT_EQ(hands.size(), 1u);
    const eng::Vector3 at = right->transform()->position();
    EXPECT_NEAR((hands[0]->transform()->position() - (at + eng::Vector3{0.58f, 1.08f, -0.892f})).magnitude(), 0, 1e-3);
    EXPECT_NEAR(hands[0]->transform()->eulerAngles().y, 145, 1e-2);
    RunFrames(1, kDt);
    EXPECT_EQ(hands[0]->animator->GetCurrentAnimatorStateInfo(0).name, "Slap_L");  // the first slap is the left hand
    EXPECT_TRUE(logs->Contains("'2003'"));

    // Staying with the worker awake slaps no more; the machine never changed.
    RunFrames(10, 0.02f);
    EXPECT_EQ(right->slaps.size(), 1u);
    EXPECT_EQ(control()->GetBossState(), BossState::BossIdleState);
    RunFrames(10, 0.02f);  // 0.3 s after the slap: the stars over the worker
    bool stars = false;
    for (auto* fx : Out<EffectBase>(test::bossids::SlapFx))
        stars |= (fx->transform()->position() - (at + eng::Vector3{0, 1.61f, 0})).magnitude() < 1e-3f;
    EXPECT_TRUE(stars);
    RunFrames(25, 0.02f);  // the hand is gone 0.7 s after it came
    EXPECT_TRUE(Hands().empty());

    eng::Destroy(right->gameObject());
    test::SleepyWorker* left = MakeWorker({-0.6f, 0, 0.3f});
    RunFrames(2, 0.02f);
    ASSERT_EQ(left->slaps, std::vector<bool>{true});
    hands = Hands();
    ASSERT_EQ(hands.size(), 1u);
    RunFrames(1, kDt);
    EXPECT_EQ(hands[0]->animator->GetCurrentAnimatorStateInfo(0).name, "Slap_R");
    EXPECT_TRUE(logs->Contains("'2004'"));
    EXPECT_EQ(control()->slapWorkerCount, 2);
}

}  // namespace
}  // namespace RKGame
