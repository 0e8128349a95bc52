// The procedure machine: entrance at the end of the first frame, changes from inside an update,
// procedure data.
#include <gtest/gtest.h>

#include "FrameworkFixture.h"

using namespace gf;
using test::Headless;

namespace {

// The component makes the procedures from their registered types, so they report through this
// shared list instead of through objects the test holds. It outlives a test run, hence the clear
// before use.
std::vector<std::string> g_steps;

struct ProcPlay : ProcedureBase {
    void OnEnter(ProcedureOwner& owner) override {
        g_steps.push_back("Play.enter scene " + std::to_string(owner.GetData<int>("NextSceneId")));
    }
    void OnLeave(ProcedureOwner&, bool shutdown) override {
        g_steps.push_back(shutdown ? "Play.shutdown" : "Play.leave");
    }
};

struct ProcLaunch : ProcedureBase {
    void OnInit(ProcedureOwner&) override { g_steps.push_back("Launch.init"); }
    void OnEnter(ProcedureOwner&) override { g_steps.push_back("Launch.enter"); }
    void OnUpdate(ProcedureOwner& owner, float elapse, float realElapse) override {
        // The comparison becomes "1" when both frame times are equal, which is the text the test
        // expects at normal game speed.
        g_steps.push_back("Launch.update " + std::to_string(elapse == realElapse));
        // Must come before the change: Play's OnEnter runs inside ChangeState and reads this
        // value.
        owner.SetData("NextSceneId", 3);
        // Leaves Launch and enters Play before it returns, so the last note of this update lands
        // after "Play.enter scene 3".
        ChangeState<ProcPlay>(owner);
        g_steps.push_back("Launch.update goes on");
    }
    void OnLeave(ProcedureOwner&, bool shutdown) override {
        g_steps.push_back(shutdown ? "Launch.shutdown" : "Launch.leave");
    }
};

}  // namespace

TEST_F(Headless, ProceduresStartAtTheEndOfTheFirstFrameAndChangeFromInsideAnUpdate) {
    g_steps.clear();
    ProcedureComponent::RegisterProcedureType<ProcLaunch>("ProcLaunch");
    ProcedureComponent::RegisterProcedureType<ProcPlay>("ProcPlay");
    auto* root = eng::GameObject::Create("Framework");
    AddFrameworkComponents(root);
    auto* procedures = Framework::GetComponent<ProcedureComponent>();
    // ProcMissing has no registered type. It is logged and left out, and the other two still work.
    procedures->SetProcedureTypeNames({"ProcLaunch", "ProcPlay", "ProcMissing"}, "ProcLaunch");

    RunFrames(1);
    EXPECT_TRUE(logs->Contains("Unknown procedure type 'ProcMissing'."));
    EXPECT_EQ(g_steps, (std::vector<std::string>{"Launch.init", "Launch.enter"}));
    EXPECT_NE(dynamic_cast<ProcLaunch*>(procedures->CurrentProcedure()), nullptr);

    RunFrames(1);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"Launch.init", "Launch.enter", "Launch.update 1", "Launch.leave",
                                                 "Play.enter scene 3", "Launch.update goes on"}));
    EXPECT_EQ(procedures->CurrentProcedure(), procedures->GetProcedure<ProcPlay>());
    EXPECT_EQ(procedures->GetData<int>("NextSceneId"), 3);
    // Play was entered during the previous frame, so its clock holds just these two frames: 2 x
    // 0.1 = 0.2.
    RunFrames(2, 0.1f);
    EXPECT_NEAR(procedures->CurrentProcedureTime(), 0.2f, 1e-5f);

    g_steps.clear();
    // Only the current procedure hears the shutdown; Launch was left earlier and adds no note.
    eng::DestroyImmediate(root);
    EXPECT_EQ(g_steps, std::vector<std::string>{"Play.shutdown"});
    EXPECT_EQ(Framework::GetComponent<ProcedureComponent>(), nullptr);
}
