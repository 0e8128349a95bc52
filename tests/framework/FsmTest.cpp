// State machines: creation, start, queries, data, changes from inside updates, the per-frame pass and
// destruction.
#include <gtest/gtest.h>

#include "FrameworkFixture.h"

using namespace gf;

namespace {

std::vector<std::string> g_trace;

// A request sets a flag named after the target state; the current state polls its targets in order.
struct Walker {};

template <class Self>
struct Traced : FsmState<Walker> {
    std::string id() const { return Self::kName; }
    void OnInit(Fsm<Walker>&) override { g_trace.push_back(id() + ".init"); }
    void OnEnter(Fsm<Walker>&) override { g_trace.push_back(id() + ".enter"); }
    void OnLeave(Fsm<Walker>&, bool shutdown) override {
        g_trace.push_back(id() + (shutdown ? ".leave(shutdown)" : ".leave"));
    }
    void OnDestroy(Fsm<Walker>&) override { g_trace.push_back(id() + ".destroy"); }
    void Clear() override { ++clears; }
    static inline int clears = 0;
};

struct Idle;
struct Move;
struct Lift;

// Polls "Move" then "Lift": both pending give two changes in one update.
struct Idle : Traced<Idle> {
    static constexpr const char* kName = "Idle";
    void OnUpdate(Fsm<Walker>& fsm, float, float) override;
};
struct Move : Traced<Move> {
    static constexpr const char* kName = "Move";
    void OnUpdate(Fsm<Walker>& fsm, float, float) override {
        g_trace.push_back("Move.update");
        if (fsm.GetData<bool>("Idle")) {
            fsm.RemoveData("Idle");
            ChangeState<Idle>(fsm);
        }
    }
};
struct Lift : Traced<Lift> {
    static constexpr const char* kName = "Lift";
};

void Idle::OnUpdate(Fsm<Walker>& fsm, float, float) {
    g_trace.push_back("Idle.update");
    for (const char* target : {"Move", "Lift"}) {
        if (!fsm.GetData<bool>(target)) continue;
        fsm.RemoveData(target);
        if (std::string(target) == "Move")
            ChangeState<Move>(fsm);
        else
            ChangeState<Lift>(fsm);
        g_trace.push_back(std::string("Idle.polled ") + target);  // the rest of the update goes on
    }
}

class Fsms : public test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        g_trace.clear();
    }
    Fsm<Walker>* Make(std::string_view name) {
        return Get<FsmComponent>()->CreateFsm<Walker, Idle, Move, Lift>(name, &walker);
    }
    Walker walker;
};

}  // namespace

TEST_F(Fsms, CreationStartQueriesAndData) {
    Fsm<Walker>* fsm = Make("Boss_1");
    ASSERT_NE(fsm, nullptr);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Idle.init", "Move.init", "Lift.init"}));
    EXPECT_EQ(fsm->CurrentState(), nullptr);
    EXPECT_FALSE(fsm->IsRunning());
    EXPECT_EQ(fsm->Owner(), &walker);
    EXPECT_EQ(fsm->FsmStateCount(), 3u);
    EXPECT_NE(fsm->GetState<Move>(), nullptr);
    EXPECT_EQ(Get<FsmComponent>()->GetFsm<Walker>("Boss_1"), fsm);

    RunFrames(2);  // not started: no updates
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "Idle.update"), 0);

    fsm->Start<Idle>();
    EXPECT_EQ(fsm->CurrentState(), fsm->GetState<Idle>());
    EXPECT_EQ(g_trace.back(), "Idle.enter");
    RunFrames(3, 0.25f);
    EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 0.75f);

    fsm->SetData("Speed", 3);
    fsm->SetData("Tag", "boss");
    EXPECT_TRUE(fsm->HasData("Speed"));
    EXPECT_EQ(fsm->GetData<int>("Speed"), 3);
    EXPECT_EQ(fsm->GetData<std::string>("Tag"), "boss");
    EXPECT_EQ(fsm->GetData<bool>("Speed", true), true);  // another type reads as the default
    EXPECT_TRUE(fsm->RemoveData("Speed"));
    EXPECT_FALSE(fsm->HasData("Speed"));
    EXPECT_FALSE(fsm->RemoveData("Speed"));

    logs->Clear();
    fsm->Start<Move>();  // running already
    EXPECT_TRUE(logs->Contains("runs already"));
    EXPECT_EQ(fsm->CurrentState(), fsm->GetState<Idle>());
}

TEST_F(Fsms, ChangesFromInsideAnUpdateAreImmediateAndTheLastOneWins) {
    Fsm<Walker>* fsm = Make("Boss_1");
    fsm->Start<Idle>();
    RunFrames(1, 0.5f);
    g_trace.clear();

    fsm->SetData("Move", true);
    RunFrames(1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Idle.update", "Idle.leave", "Move.enter", "Idle.polled Move"}));
    EXPECT_EQ(fsm->CurrentState(), fsm->GetState<Move>());
    EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 0.0f);  // restarted by the change, after this frame's share

    // Two pending requests polled by one state: two changes in one update, the last one wins.
    fsm->SetData("Idle", true);
    RunFrames(1);
    fsm->SetData("Move", true);
    fsm->SetData("Lift", true);
    g_trace.clear();
    RunFrames(1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Idle.update", "Idle.leave", "Move.enter", "Idle.polled Move",
                                                 "Move.leave", "Lift.enter", "Idle.polled Lift"}));
    EXPECT_EQ(fsm->CurrentState(), fsm->GetState<Lift>());

    // A request the current state does not poll stays pending until a state that polls it is current.
    fsm->SetData("Idle", true);
    RunFrames(3);
    EXPECT_TRUE(fsm->HasData("Idle"));
    fsm->ChangeState<Move>();
    RunFrames(1);
    EXPECT_EQ(fsm->CurrentState(), fsm->GetState<Idle>());
    EXPECT_FALSE(fsm->HasData("Idle"));
}

TEST_F(Fsms, ADuplicateNameIsRefusedPerOwnerTypeWithoutThrowing) {
    ASSERT_NE(Make("Boss_1"), nullptr);
    const int clears = Idle::clears;
    logs->Clear();
    EXPECT_EQ(Make("Boss_1"), nullptr);
    EXPECT_TRUE(logs->Contains("exists already"));
    EXPECT_EQ(Idle::clears, clears + 1);  // the refused machine's states went back to the pool
    EXPECT_EQ(Get<FsmComponent>()->Count(), 1u);

    // Another owner type may use the name; a destroyed machine frees it.
    struct Other {
    } other;
    struct OtherState : FsmState<Other> {};
    EXPECT_NE((Get<FsmComponent>()->CreateFsm<Other, OtherState>("Boss_1", &other)), nullptr);
    EXPECT_TRUE(Get<FsmComponent>()->DestroyFsm<Walker>("Boss_1"));
    EXPECT_NE(Make("Boss_1"), nullptr);

    logs->Clear();
    EXPECT_EQ((Get<FsmComponent>()->CreateFsm<Walker, Idle, Idle>("Twice", &walker)), nullptr);
    EXPECT_TRUE(logs->Contains("Idle' twice"));
    EXPECT_EQ(Get<FsmComponent>()->CreateFsm<Walker>("NoOwner", nullptr, {new Idle}), nullptr);
    EXPECT_EQ(Get<FsmComponent>()->CreateFsm<Walker>("NoStates", &walker, {}), nullptr);
    EXPECT_EQ(logs->Count(eng::LogType::Error), 3);
}

TEST_F(Fsms, DestroyLeavesShuttingDownAndThePassSkipsMachinesDestroyedDuringIt) {
    // The first machine's update destroys the second before its turn and creates a third.
    struct Killer : FsmState<Walker> {
        void OnUpdate(Fsm<Walker>& fsm, float, float) override {
            auto* fsms = Framework::GetComponent<FsmComponent>();
            if (!fsms->DestroyFsm<Walker>("B")) return;
            fsms->CreateFsm<Walker, Idle>("Late", fsm.Owner())->Start<Idle>();
        }
    };
    Get<FsmComponent>()->CreateFsm<Walker>("Killer", &walker, {new Killer})->Start<Killer>();
    Make("B")->Start<Move>();
    Fsm<Walker>* a = Make("A");
    a->Start<Idle>();
    g_trace.clear();
    const int clears = Move::clears;

    RunFrames(1);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "Move.update"), 0);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "Idle.update"), 1);  // A only; Late waits a frame
    EXPECT_EQ(Get<FsmComponent>()->GetFsm<Walker>("B"), nullptr);
    const std::vector<std::string> shutdown{"Move.leave(shutdown)", "Idle.destroy", "Move.destroy", "Lift.destroy"};
    EXPECT_TRUE(std::search(g_trace.begin(), g_trace.end(), shutdown.begin(), shutdown.end()) != g_trace.end());
    EXPECT_EQ(Move::clears, clears + 1);  // B's states are back in the pool after the pass
    g_trace.clear();
    RunFrames(1);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "Idle.update"), 2);

    // Destroying drops the data; the machine reads as destroyed until it is released.
    a->SetData("Move", true);
    EXPECT_TRUE(Get<FsmComponent>()->DestroyFsm(a));
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_FALSE(a->HasData("Move"));
    EXPECT_EQ(a->CurrentState(), nullptr);
    logs->Clear();
    a->ChangeState<Move>();
    EXPECT_TRUE(logs->Contains("is destroyed"));
    EXPECT_FALSE(Get<FsmComponent>()->DestroyFsm<Walker>("A"));
}
