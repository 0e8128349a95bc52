// Animators (states, transitions, parameters, events, node tracks) and the skeleton animation queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/PrefabLoader.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/animation/SkeletonAnimation.h"
#include "support/Headless.h"

using namespace eng;
using ::testing::ElementsAre;

namespace {

// Points at the running fixture's `heard` list between SetUp and TearDown and is null otherwise.
// EventEar components hold no link to the fixture, so their calls reach it through this global.
std::vector<std::string>* g_heard = nullptr;

// Receiver for animation events: each reflected method turns its call into one string, so a test
// can compare both the order and the arguments of the calls in a single list.
class EventEar : public Component {
    ENG_TYPE(EventEar, Component)
public:
    // The names registered here are the strings that the "function" fields of controller events
    // use. An event naming something else, such as "Nobody" in the events test, finds no receiver
    // and is only logged.
    static void Reflect(Reflector<EventEar>& r) {
        r.Method("OnStep", &EventEar::OnStep).Method("OnCue", &EventEar::OnCue).Method("OnDone", &EventEar::OnDone);
    }
    void OnStep(int n) { Hear("step" + std::to_string(n)); }
    void OnCue(const std::string& s) { Hear("cue:" + s); }
    void OnDone() { Hear("done"); }
    static void Hear(const std::string& s) {
        if (g_heard) g_heard->push_back(s);
    }
};

/// Sets a trigger in Update and notes in LateUpdate what the animator plays by then.
class FrameProbe : public Component {
    ENG_TYPE(FrameProbe, Component)
public:
    void Update() override {
        // SetTrigger runs only on a frame where the test has set `fire`, and the flag is cleared
        // right after, so one request sets the trigger once.
        if (fire) GetComponent<Animator>()->SetTrigger("Go");
        fire = false;
    }
    // Reads layer 0 after the Update phase of the same frame, which shows whether the animator has
    // already acted on a trigger set in that phase.
    void LateUpdate() override { seen = GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).name; }
    bool fire = false;
    std::string seen;
};

// Adds event capture to the headless engine. Tests build an animator with Make, step it with
// RunFrames or Advance, and read the result through State and `heard`.
class AnimatorTest : public test::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        RegisterType<EventEar>();
        g_heard = &heard;
    }
    void TearDown() override {
        // Cleared before the base teardown, so an event that fires while objects go away is
        // dropped by the null check in Hear.
        g_heard = nullptr;
        Headless::TearDown();
    }

    // Puts an EventEar on the animator's own object, so events find a receiver there. Assigning
    // the controller enters the default state at once: State gives "Open" for kDoor before any
    // frame has run.
    Animator* Make(const std::string& controllerJson, const char* name = "Rig") {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<EventEar>();
        auto* a = go->AddComponent<Animator>();
        a->set_runtimeAnimatorController(AnimatorController::Parse(controllerJson, "test"));
        return a;
    }
    static std::string State(const Animator* a, int layer = 0) { return a->GetCurrentAnimatorStateInfo(layer).name; }

    std::vector<std::string> heard;
};

// Open lasts 0.5 s and leaves for Idle at its end. From Idle, the trigger Go leads to Jump, which
// returns by itself after 0.2 s, and the bool Moving leads to Run, which returns once Moving is
// false. Idle's rate is multiplied by "speed", which starts at 1. Tests that need Idle or Run call
// Play first to skip Open.
const char* kDoor = R"({
  "parameters": [{"name": "Go", "type": "Trigger"}, {"name": "Moving", "type": "Bool"},
                 {"name": "speed", "type": "Float", "default": 1}],
  "layers": [{"name": "Base Layer", "defaultState": "Open", "states": [
      {"name": "Open", "clip": "DoorOpen", "length": 0.5},
      {"name": "Idle", "clip": "DoorIdle", "length": 1, "loop": true, "speedParameter": "speed"},
      {"name": "Jump", "clip": "Jump", "length": 0.2},
      {"name": "Run", "clip": "Run", "length": 1, "loop": true}],
    "transitions": [
      {"from": "Open", "to": "Idle", "hasExitTime": true, "exitTime": 1},
      {"from": "Idle", "to": "Jump", "conditions": [{"mode": "If", "parameter": "Go"}]},
      {"from": "Jump", "to": "Idle", "hasExitTime": true},
      {"from": "Idle", "to": "Run", "conditions": [{"mode": "If", "parameter": "Moving"}]},
      {"from": "Run", "to": "Idle", "conditions": [{"mode": "IfNot", "parameter": "Moving"}]}]}]
})";

}  // namespace

TEST_F(AnimatorTest, PlaysTheDefaultStateThenLeavesItWhenTheClipEnds) {
    Animator* a = Make(kDoor);
    EXPECT_EQ(State(a), "Open");
    auto clips = a->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clip.name, "DoorOpen");

    // Four frames make 0.4 s of the 0.5 s clip, so normalized time is 0.4 / 0.5 = 0.8. Two more
    // reach 0.6 s, which is 0.1 s past the end, and that remainder is 0.1 of Idle's one second.
    RunFrames(4, 0.1f);
    EXPECT_EQ(State(a), "Open");
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.8f, 1e-4f);
    RunFrames(2, 0.1f);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    // IsName accepts the bare state name as well as the name prefixed by its layer.
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_TRUE(info.IsName("Base Layer.Idle"));
    EXPECT_FALSE(info.IsName("Open"));
    // The frame that crossed the end carried its remainder into the next state.
    EXPECT_NEAR(info.normalizedTime, 0.1f, 1e-3f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    Animator* a = Make(kDoor);
    a->Play("Idle");
    a->SetTrigger("Go");
    RunFrames(1, 0.05f);
    EXPECT_EQ(State(a), "Jump");
    RunFrames(5, 0.05f);  // Jump lasts 0.2 s, then back to Idle
    EXPECT_EQ(State(a), "Idle");
    // Go must be cleared by the move to Jump. If it stayed set, Idle would meet its condition
    // again and leave for Jump a second time.
    RunFrames(10, 0.05f);
    EXPECT_EQ(State(a), "Idle");
}

TEST_F(AnimatorTest, ParametersSetInUpdateAreSeenByLateUpdateOfTheSameFrame) {
    Animator* a = Make(kDoor);
    auto* probe = a->gameObject()->AddComponent<FrameProbe>();
    // Go has a transition only out of Idle, so the animator has to be there before the probe
    // fires. The frame that follows runs with `fire` still false, which leaves Idle undisturbed.
    a->Play("Idle");
    RunFrames(1);
    probe->fire = true;
    RunFrames(1);
    EXPECT_EQ(probe->seen, "Jump");
}

TEST_F(AnimatorTest, BoolConditionGoesAndComesBack) {
    Animator* a = Make(kDoor);
    a->Play("Idle");
    a->SetBool("Moving", true);
    RunFrames(1);
    EXPECT_EQ(State(a), "Run");
    // Unlike a trigger, a bool survives the transition that tested it. Were it reset, the IfNot
    // condition would send Run back to Idle without the test asking.
    EXPECT_TRUE(a->GetBool("Moving"));
    a->SetBool("Moving", false);
    RunFrames(1);
    EXPECT_EQ(State(a), "Idle");
}

// Builds a two-state controller for each row and checks whether one step moves it from A to B.
// Greater and Less are strict: 0.5 against 0.5 and 3 against 3 both stay in A. The Bool modes look
// only at the flag, so their threshold is left at 0.
TEST_F(AnimatorTest, ConditionModesCompareAsDocumented) {
    struct Case {
        const char* type;
        const char* mode;
        float threshold;
        float value;
        bool moves;
    };
    const Case cases[] = {
        {"Bool", "If", 0, 1, true},
        {"Bool", "IfNot", 0, 1, false},
        {"Float", "Greater", 0.5f, 0.6f, true},
        {"Float", "Greater", 0.5f, 0.5f, false},
        {"Float", "Less", 0.5f, 0.4f, true},
        {"Int", "Equals", 3, 3, true},
        {"Int", "Equals", 3, 2, false},
        {"Int", "NotEqual", 3, 2, true},
        {"Int", "Less", 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.mode + " " + std::to_string(c.value));
        // No defaultState is given, so the first state listed, A, is where the animator begins.
        Animator* a = Make(std::string(R"({"parameters": [{"name": "p", "type": ")") + c.type +
                           R"("}], "layers": [{"states": [{"name": "A"}, {"name": "B"}], "transitions": [
                           {"from": "A", "to": "B", "conditions": [{"mode": ")" +
                           c.mode + R"(", "parameter": "p", "threshold": )" + std::to_string(c.threshold) + "}]}]}]}");
        std::string type = c.type;
        if (type == "Bool") a->SetBool("p", c.value != 0);
        if (type == "Float") a->SetFloat("p", c.value);
        if (type == "Int") a->SetInteger("p", int(c.value));
        // Advance steps this one animator directly, without running an engine frame.
        a->Advance(0.01f);
        EXPECT_EQ(State(a), c.moves ? "B" : "A");
    }
    // A mistyped mode or a setter that doesn't fit the parameter's type would log, so a count of
    // zero shows that the rows were decided by the comparisons and not by a fallback.
    EXPECT_EQ(logs->Count(LogType::Warning) + logs->Count(LogType::Error), 0);
}

// The state's speed parameter and the animator's own speed multiply. Five frames of 0.05 s at
// speed 2 give 0.5. With the animator at 0.5 as well, the next 0.25 s count as 0.25 × 2 × 0.5 =
// 0.25, which makes 0.75.
TEST_F(AnimatorTest, SpeedParameterAndAnimatorSpeedScalePlayback) {
    Animator* a = Make(kDoor);
    a->Play("Idle");
    a->SetFloat("speed", 2);
    RunFrames(5, 0.05f);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    a->set_speed(0.5f);
    RunFrames(5, 0.05f);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-4f);
}

TEST_F(AnimatorTest, EventsFireOncePerPassAndReachTheirMethods) {
    // Walk lists its events out of time order, yet they fire by time. Lift has one event at the
    // very start and one exactly at its end, the two places where a range check could miss an
    // event or fire it twice.
    Animator* a = Make(R"({"layers": [{"states": [
        {"name": "Walk", "clip": "Walk", "length": 1, "loop": true, "events": [
           {"time": 0.75, "function": "OnStep", "int": 2}, {"time": 0.25, "function": "OnStep", "int": 1}]},
        {"name": "Lift", "clip": "Lift", "length": 0.5, "events": [
           {"time": 0, "function": "OnCue", "string": "up"}, {"time": 0.5, "function": "OnDone"},
           {"time": 0.2, "function": "Nobody"}]}]}]})");
    RunFrames(3, 0.1f);
    EXPECT_THAT(heard, ElementsAre("step1"));
    // In 2.1 s the loop passes 0.25, 0.75, 1.25 and 1.75, giving four calls. The next would come
    // at 2.25.
    RunFrames(18, 0.1f);  // 2.1 s in all
    EXPECT_THAT(heard, ElementsAre("step1", "step2", "step1", "step2"));

    heard.clear();
    a->Play("Lift");
    // One second is twice Lift's length, so the clip rests at its end for many frames without
    // repeating "done". The unknown "Nobody" at 0.2 s is logged and doesn't hold back the event
    // after it.
    RunFrames(10, 0.1f);
    EXPECT_THAT(heard, ElementsAre("cue:up", "done"));
    EXPECT_TRUE(logs->Contains("'Nobody' has no receiver"));
}

TEST_F(AnimatorTest, PlayKeepsARunningStateUnlessATimeIsGiven) {
    Animator* a = Make(kDoor);
    a->Play("Idle");
    RunFrames(3, 0.1f);
    // Play without a time on the state already running changes nothing, so the 0.3 s played so far
    // remain. Passing a time, even 0, restarts it from there. An unknown name is logged and leaves
    // the current state alone.
    a->Play("Idle");
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-4f);
    a->Play("Idle", 0, 0.0f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    a->Play("NoSuchState");
    EXPECT_TRUE(logs->Contains("'NoSuchState' could not be found"));
    EXPECT_EQ(State(a), "Idle");
}

TEST_F(AnimatorTest, CrossFadeBlendsThenLandsInTheTarget) {
    Animator* a = Make(kDoor);
    a->Play("Run");
    // Called before any frame runs, because Moving is false and Run would otherwise leave for Idle
    // on its own. While the fade is under way, that transition doesn't take over.
    a->CrossFade("Jump", 0.25f, 0);  // a quarter of Run's one second
    RunFrames(1, 0.1f);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(State(a), "Run");
    EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "Jump");
    ASSERT_EQ(a->GetNextAnimatorClipInfo(0).size(), 1u);
    // The fade lasts 0.25 s, so after one frame the target's weight is 0.1 / 0.25 = 0.4. Until it
    // ends, Run still counts as the current state and Jump as the next. At 0.3 s the fade is over
    // and Jump has become current.
    EXPECT_NEAR(a->GetNextAnimatorClipInfo(0)[0].weight, 0.4f, 1e-4f);
    RunFrames(2, 0.1f);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_EQ(State(a), "Jump");
    EXPECT_EQ(a->GetCurrentAnimatorClipInfo(0)[0].clip.name, "Jump");
}

TEST_F(AnimatorTest, DisablingResetsTheStateUnlessAskedToKeepIt) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "reset");
        Animator* a = Make(kDoor);
        a->set_keepAnimatorStateOnDisable(keep);
        a->Play("Run");
        // Moving must be true, or the frame below would take Run back to Idle before the object is
        // disabled.
        a->SetBool("Moving", true);
        RunFrames(1);
        a->gameObject()->SetActive(false);
        a->gameObject()->SetActive(true);
        // Without the keep flag, a disable and enable drops both the state and the parameters: the
        // animator is back in Open and Moving is false. With it, both survive.
        EXPECT_EQ(State(a), keep ? "Run" : "Open");
        EXPECT_EQ(a->GetBool("Moving"), keep);
    }
}

TEST_F(AnimatorTest, NodeTracksFromAControllerFileMoveChildren) {
    // Track paths are relative to the object that holds the Animator, so "Body/Arm" starts below
    // Crane. The file is written before the prefab that names it, and the prefab leaves out the
    // ".controller" ending.
    resources.Write("Animators/Arm.controller", R"({"layers": [{"states": [
        {"name": "Swing", "clip": "Swing", "length": 1, "loop": true, "tracks": [
          {"path": "Body/Arm", "property": "Position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [2, 0, 0]}]},
          {"path": "Body/Arm", "property": "Rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}]}]}]})");
    auto prefab = PrefabLoader::ParsePrefab(R"({"name": "Crane",
        "components": [{"type": "Animator", "controller": "Animators/Arm", "keepAnimatorStateOnDisable": true}],
        "children": [{"name": "Body", "children": [{"name": "Arm"}]}]})",
                                            "Crane.prefab");
    ASSERT_TRUE(prefab);
    GameObject* crane = Instantiate(*prefab->root());
    auto* a = crane->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->keepAnimatorStateOnDisable());
    Transform* arm = crane->transform()->Find("Body/Arm");

    // Half of the one-second clip has played, so each track is midway between its two keys: x is 1
    // of 2, and the turn about y is 45 of 90 degrees.
    RunFrames(5, 0.1f);
    EXPECT_NEAR(arm->localPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(arm->localEulerAngles().y, 45.0f, 1e-2f);
    EXPECT_EQ(logs->Count(LogType::Error), 0);
}

// Malformed JSON yields no controller at all, while mistakes inside readable JSON are logged one
// by one and still leave a usable controller.
TEST_F(AnimatorTest, BadControllerDataIsReportedNotFatal) {
    EXPECT_EQ(AnimatorController::Parse("{ not json", "Broken.controller"), nullptr);
    EXPECT_TRUE(logs->Contains("Broken.controller: malformed JSON"));

    Animator* a = Make(R"({"parameters": [{"name": "p", "type": "Sometimes"}],
        "layers": [{"defaultState": "Gone", "states": [{"name": "A", "length": -1}],
                    "transitions": [{"from": "A", "to": "Nowhere"}, {"from": "A", "to": "A", "conditions": [{"parameter": "q"}]}]}]})");
    EXPECT_TRUE(logs->Contains("unknown value 'Sometimes'"));
    EXPECT_TRUE(logs->Contains("default state 'Gone' does not exist"));
    EXPECT_TRUE(logs->Contains("'A' -> 'Nowhere' names a missing state"));
    EXPECT_TRUE(logs->Contains("missing parameter 'q'"));
    // With "Gone" missing, the first state is the fallback. The three frames then show that
    // neither broken transition fires and that a length of -1 doesn't upset playback.
    EXPECT_EQ(State(a), "A");
    RunFrames(3);
    EXPECT_EQ(State(a), "A");

    // An animator that has no controller logs the parameter call and answers clip queries with an
    // empty list.
    auto* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    bare->SetTrigger("Go");
    EXPECT_TRUE(logs->Contains("without a controller"));
    EXPECT_TRUE(bare->GetCurrentAnimatorClipInfo(0).empty());
    // The unknown type "Sometimes" fell back to Float, which is why setting `p` as an integer is
    // reported as a mismatch.
    a->SetInteger("p", 1);  // a Float parameter
    EXPECT_TRUE(logs->Contains("is a Float, not a Int"));
}

// ---- skeleton animation ----

class SkeletonTest : public test::Headless {};

TEST_F(SkeletonTest, QueuedAnimationsPlayInOrderWithCallbacks) {
    auto* skel = GameObject::Create("Chest")->AddComponent<SkeletonAnimation>();
    skel->animations = {{"idle", 1}, {"open", 0.5f}, {"openidle", 1}};
    std::vector<std::string> events;
    auto& state = skel->AnimationState();
    // Handlers on the state hear every entry of its tracks. They are attached before SetAnimation
    // so that "start open" is not missed.
    state.Start += [&](SkeletonTrackEntry& e) { events.push_back("start " + e.animationName()); };
    state.End += [&](SkeletonTrackEntry& e) { events.push_back("end " + e.animationName()); };
    state.Complete += [&](SkeletonTrackEntry& e) { events.push_back("complete " + e.animationName()); };

    TrackEntry open = state.SetAnimation(0, "open", false);
    ASSERT_TRUE(open);
    int openCompletes = 0;
    // This handler belongs to the one entry, so openidle's later completion doesn't raise the
    // count.
    open->Complete += [&](SkeletonTrackEntry&) { ++openCompletes; };
    // A delay of 0 makes the entry wait for the current one to end. QueuedCount counts the waiting
    // entry and not the playing one.
    state.AddAnimation(0, "openidle", true, 0);
    EXPECT_EQ(state.QueuedCount(0), 1u);

    RunFrames(4, 0.1f);
    EXPECT_EQ(skel->AnimationName(), "open");
    RunFrames(2, 0.1f);
    EXPECT_EQ(skel->AnimationName(), "openidle");
    EXPECT_EQ(openCompletes, 1);
    // "open" ends at 0.5 s, so openidle has already played 0.1 s here. Ten more frames bring it to
    // 1.1 s, just past one loop, hence a single "complete openidle". At the handover the order is
    // complete, end, then the next start.
    RunFrames(10, 0.1f);  // one loop of openidle
    EXPECT_THAT(events, ElementsAre("start open", "complete open", "end open", "start openidle", "complete openidle"));

    events.clear();
    // Clearing cuts the entry short: it raises End but no Complete, and the track then has no
    // current entry.
    state.ClearTracks();
    EXPECT_THAT(events, ElementsAre("end openidle"));
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    EXPECT_EQ(state.SetAnimation(0, "missing", false), nullptr);
    EXPECT_TRUE(logs->Contains("no animation named 'missing'"));
}

TEST_F(SkeletonTest, StartingAnimationAndQueueAfterALoop) {
    auto prefab = PrefabLoader::ParsePrefab(R"({"name": "Box", "components": [{"type": "SkeletonAnimation",
        "animations": [{"name": "idle", "duration": 1}, {"name": "open", "duration": 0.5}],
        "animationName": "idle", "loop": true, "timeScale": 2}]})",
                                            "Box.prefab");
    ASSERT_TRUE(prefab);
    auto* skel = Instantiate(*prefab->root())->GetComponent<SkeletonAnimation>();
    EXPECT_EQ(skel->AnimationName(), "idle");
    RunFrames(1, 0.15f);  // 0.3 s of animation time at timeScale 2
    // A looping entry hands over at the end of its current loop.
    skel->AnimationState().AddAnimation(0, "open", false, 0);
    // Three frames add 0.6 s of animation time, reaching 0.9 of idle's one-second loop. The fourth
    // reaches 1.1, so "open" starts with the 0.1 left over, which is measured in scaled time.
    RunFrames(3, 0.1f);
    EXPECT_EQ(skel->AnimationName(), "idle");
    RunFrames(1, 0.1f);
    EXPECT_EQ(skel->AnimationName(), "open");
    EXPECT_NEAR(skel->AnimationState().GetCurrent(0)->trackTime(), 0.1f, 1e-4f);
}
