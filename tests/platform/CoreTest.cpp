// The object model and the frame loop: lifecycle hooks, frame order, routines, timers, copying.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "support/Headless.h"

using namespace eng;
using ::testing::ElementsAre;

namespace {

// Drives the engine headlessly through a player and checks what its object model does, mostly by
// comparing an ordered list of strings. Probe components write their hook calls through a global
// pointer into a vector owned by the fixture, and tests may push their own entries into the same
// vector, so hooks, frame systems, timers and routines can be compared in one sequence. Tests
// build objects, clear the list where earlier entries would distract, run frames with chosen time
// steps, then compare. Other tests count effects instead, for routines, timers, log listeners,
// copies and scenes.
std::vector<std::string>* g_trace = nullptr;
// A null target drops the entry, so a hook that runs outside a test's SetUp and TearDown window
// does no harm.
void Trace(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

// Writes one "name.Hook" entry per lifecycle call. The per-frame hooks stay silent until
// traceUpdates is set, which keeps the lists of pure lifecycle tests short.
class Probe : public Component {
    ENG_TYPE(Probe, Component)
public:
    // Reads the name at the time of the call, so an instantiated copy reports itself as
    // "src(Clone)" rather than under its source's name. OnDestroy uses it too, so the owner must
    // still be reachable at that point.
    std::string id() const { return gameObject()->name(); }
    void Awake() override { Trace(id() + ".Awake"); }
    void OnEnable() override { Trace(id() + ".OnEnable"); }
    void Start() override { Trace(id() + ".Start"); }
    void Update() override {
        if (traceUpdates) Trace(id() + ".Update");
    }
    void FixedUpdate() override {
        if (traceUpdates) Trace(id() + ".FixedUpdate");
    }
    void LateUpdate() override {
        if (traceUpdates) Trace(id() + ".LateUpdate");
    }
    void OnDisable() override { Trace(id() + ".OnDisable"); }
    void OnDestroy() override { Trace(id() + ".OnDestroy"); }
    bool traceUpdates = false;
};

/// A component that opts out of the per-frame calls.
class QuietProbe : public Probe {
    ENG_TYPE(QuietProbe, Probe)
public:
    // Switches off Update, FixedUpdate and LateUpdate for this type while Start and the enable
    // hooks still run, as the test with "quiet" and "late" checks.
    bool ReceivesUpdates() const override { return false; }
};

// Carries one field of each kind that copying has to handle: plain values, a reference to an
// object, one to a component, a list of references and a nested struct holding a reference.
class Linker : public Component {
    ENG_TYPE(Linker, Component)
public:
    struct Slot {
        int count = 0;
        Ref<GameObject> target;
        // The nested struct describes its own fields, which is how the reference inside it gets
        // remapped when the owning component is copied.
        static void Reflect(StructReflector<Slot>& r) { r.Field("count", &Slot::count).Field("target", &Slot::target); }
    };
    // Only what is listed here takes part in copying or can be called by name. A new field that is
    // left out keeps its initial value in a copy, as pings does on purpose.
    static void Reflect(Reflector<Linker>& r) {
        r.Field("speed", &Linker::speed)
            .Field("label", &Linker::label)
            .Field("other", &Linker::other)
            .Field("probe", &Linker::probe)
            .Field("targets", &Linker::targets)
            .Field("slot", &Linker::slot)
            .Method("Ping", &Linker::Ping)
            .Method("SetSpeed", &Linker::SetSpeed);
    }
    void Ping() { ++pings; }
    void SetSpeed(float s) { speed = s; }
    float speed = 1;
    std::string label;
    Ref<GameObject> other;
    Ref<Probe> probe;
    std::vector<Ref<GameObject>> targets;
    Slot slot;
    int pings = 0;  // not serialized: a copy starts at 0
};

class CoreTest : public test::Headless {
protected:
    // The trace pointer is set last, so entries begin only once the base fixture is up and the
    // test types are registered.
    void SetUp() override {
        Headless::SetUp();
        RegisterType<Probe>();
        RegisterType<Linker>();
        RegisterType<QuietProbe>();
        g_trace = &trace;
    }
    void TearDown() override {
        // The base tear-down runs while the pointer is still set, so hooks it triggers write into
        // a live vector. The pointer is cleared before the fixture, and the vector with it, is
        // destroyed.
        Headless::TearDown();
        g_trace = nullptr;
    }
    // AddComponent runs Awake and OnEnable before it returns, so on an active object the trace
    // already holds those two entries when the caller gets the probe. Start waits for the next
    // frame.
    Probe* MakeProbe(const std::string& name, Transform* parent = nullptr) {
        return GameObject::Create(name, parent)->AddComponent<Probe>();
    }
    std::vector<std::string> trace;
};

// Passes through one wait of each frame-bound kind and marks where it resumes. The coroutine keeps
// a reference to the vector, so the vector must outlive the routine.
Routine Steps(std::vector<std::string>& out) {
    out.push_back("r.begin");
    co_await WaitFixedStep();
    out.push_back("r.fixed");
    co_await WaitForFrame();
    out.push_back("r.frame");
    co_await WaitEndOfFrame();
    out.push_back("r.end");
}

}  // namespace

TEST_F(CoreTest, HooksRunInTheDocumentedFrameOrder) {
    Probe* p = MakeProbe("a");
    p->traceUpdates = true;
    player->AddSystem(FramePhase::Physics, [&] { trace.push_back("physics"); });
    player->AddSystem(FramePhase::Tweens, [&] { trace.push_back("tweens"); });
    player->AddSystem(FramePhase::Animation, [&] { trace.push_back("animation"); });
    player->AddSystem(FramePhase::Render, [&] { trace.push_back("render"); });
    player->AddSystem(FramePhase::EndOfFrame, [&] { trace.push_back("endOfFrame"); });
    // A delay of zero does not fire at once: the callback runs in the next frame, after Update and
    // before the tweens.
    Timers::Once(p, 0.0f, [&] { trace.push_back("timer"); });
    EXPECT_THAT(trace, ElementsAre("a.Awake", "a.OnEnable"));
    trace.clear();

    player->Frame(0.02f);  // exactly one fixed step
    EXPECT_THAT(trace, ElementsAre("a.Start", "a.FixedUpdate", "physics", "a.Update", "timer", "tweens", "animation",
                                   "a.LateUpdate", "render", "endOfFrame"));

    trace.clear();
    // The routine runs up to its first wait inside StartCoroutine, so "r.begin" comes before
    // anything the frame adds. Its fixed-step wait then resumes after the physics systems of that
    // step.
    p->StartCoroutine(Steps(trace));
    player->Frame(0.02f);
    // A wait for a frame begun during a frame resumes on the next one.
    EXPECT_THAT(trace, ElementsAre("r.begin", "a.FixedUpdate", "physics", "r.fixed", "a.Update", "tweens", "animation",
                                   "a.LateUpdate", "render", "endOfFrame"));
    trace.clear();
    // A step of zero seconds adds no fixed step, so FixedUpdate and physics are absent while the
    // rest of the frame still runs. The frame wait resumes after Update, and the end-of-frame wait
    // resumes in that same frame, between render and the EndOfFrame systems.
    player->Frame(0.0f);
    EXPECT_THAT(trace, ElementsAre("a.Update", "r.frame", "tweens", "animation", "a.LateUpdate", "render", "r.end",
                                   "endOfFrame"));
}

// Leftover time carries over between frames. With a 0.02 s step, the first 0.05 s gives two steps
// and leaves 0.01, the next makes 0.06 and gives three. A scale of 0 adds nothing, and 0.01 s at
// scale 2 adds 0.02, one step. The cases share one accumulator, so their order matters.
TEST_F(CoreTest, FixedStepsFollowTheAccumulatorAndTimeScale) {
    Probe* p = MakeProbe("a");
    p->traceUpdates = true;
    auto fixedCount = [&] { return std::count(trace.begin(), trace.end(), "a.FixedUpdate"); };
    struct Case {
        float dt, scale;
        long fixed;
    } cases[] = {{0.05f, 1, 2}, {0.05f, 1, 3}, {0.1f, 0, 0}, {0.01f, 2, 1}};
    // 0.05 + 0.05 = 0.1 s: five steps over the two frames, two then three.
    for (auto& c : cases) {
        trace.clear();
        Time::set_timeScale(c.scale);
        player->Frame(c.dt);
        EXPECT_EQ(fixedCount(), c.fixed) << "dt " << c.dt << " scale " << c.scale;
    }
}

TEST_F(CoreTest, LifecycleFollowsActivationAndDeferredDestroy) {
    Probe* parent = MakeProbe("parent");
    Probe* child = MakeProbe("child", parent->transform());
    // Switching off the parent disables both probes, parent first, but leaves the child's own flag
    // alone. That is why the child is inactive in the hierarchy while activeSelf stays true.
    parent->gameObject()->SetActive(false);
    EXPECT_THAT(trace, ElementsAre("parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable",
                                   "parent.OnDisable", "child.OnDisable"));
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    EXPECT_TRUE(child->gameObject()->activeSelf());

    trace.clear();
    // The child is already inactive through its parent, so clearing its own flag adds no entry. It
    // also keeps the child off when the parent comes back, leaving "parent.OnEnable" alone in the
    // list.
    child->gameObject()->SetActive(false);
    parent->gameObject()->SetActive(true);
    EXPECT_THAT(trace, ElementsAre("parent.OnEnable"));

    trace.clear();
    Ref<Probe> childRef(child);
    Destroy(parent->gameObject());
    EXPECT_TRUE(childRef);  // deferred to the end of the frame
    player->Frame();
    // This is the first frame run, so the parent's pending Start still happens before the deferred
    // destroy. The child was inactive throughout the frame: it gets neither Start nor a second
    // OnDisable, only OnDestroy.
    EXPECT_THAT(trace, ElementsAre("parent.Start", "parent.OnDisable", "parent.OnDestroy", "child.OnDestroy"));
    EXPECT_FALSE(childRef);
    EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0u);
}

TEST_F(CoreTest, ComponentsAddedDuringAFrameStartOnTheNextOne) {
    struct Spawner : Component {
        ENG_TYPE(Spawner, Component)
    public:
        void Update() override {
            // Creates the probe in the middle of the Update phase, once, so the test can see that
            // the new component does not join the frame in progress.
            if (!spawned) spawned = GameObject::Create("late")->AddComponent<Probe>();
        }
        Probe* spawned = nullptr;
    };
    auto* s = GameObject::Create("s")->AddComponent<Spawner>();
    player->Frame();
    ASSERT_NE(s->spawned, nullptr);
    s->spawned->traceUpdates = true;
    // Had Start run in the spawning frame, its entry would be wiped here and missing from the list
    // below. The 0.001 s frame that follows is too short to bring a fixed step.
    trace.clear();
    player->Frame(0.001f);
    EXPECT_THAT(trace, ElementsAre("late.Start", "late.Update", "late.LateUpdate"));
}

TEST_F(CoreTest, ComponentsWithoutUpdatesStillStartOnce) {
    auto* quiet = GameObject::Create("quiet")->AddComponent<QuietProbe>();
    // Tracing is on, so a wrongly delivered Update would show up in the list. The 0.02 s frames do
    // the same for FixedUpdate, as each covers one fixed step.
    quiet->traceUpdates = true;
    auto* late = GameObject::Create("late")->AddComponent<QuietProbe>();
    late->traceUpdates = true;
    // Disabled before its first frame, this probe has its Start held back, not dropped: it arrives
    // in the first frame after the component is enabled again. Toggling "quiet", which has already
    // started, brings no second Start.
    late->set_enabled(false);
    trace.clear();
    player->Frame(0.02f);
    EXPECT_THAT(trace, ElementsAre("quiet.Start"));

    trace.clear();
    late->set_enabled(true);
    quiet->set_enabled(false);
    quiet->set_enabled(true);
    player->Frame(0.02f);
    player->Frame(0.02f);
    EXPECT_THAT(trace, ElementsAre("late.OnEnable", "quiet.OnDisable", "quiet.OnEnable", "late.Start"));
}

TEST_F(CoreTest, DisabledComponentSkipsUpdatesButKeepsItsRoutines) {
    Probe* p = MakeProbe("a");
    int ticks = 0;
    // The closure needs a name that lives to the end of the test. A coroutine lambda's captures
    // stay in the closure object, not in the coroutine's own frame, so a temporary closure would
    // leave the reference to ticks dangling after the first wait.
    auto counter = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await WaitForFrame();
        }
    };
    p->StartCoroutine(counter());
    p->traceUpdates = true;
    p->set_enabled(false);
    trace.clear();
    RunFrames(3);
    EXPECT_TRUE(trace.empty());
    // One tick comes from StartCoroutine, which runs the body up to its first wait, and three from
    // the frames, so disabling the component did not stop the routine. Deactivating the object
    // does, and activating it again does not restart it.
    EXPECT_EQ(ticks, 4);
    p->gameObject()->SetActive(false);  // deactivation stops routines
    p->gameObject()->SetActive(true);
    RunFrames(3);
    EXPECT_EQ(ticks, 4);
}

TEST_F(CoreTest, RoutineWaitsResumeWhenTheirConditionHolds) {
    Probe* p = MakeProbe("a");
    struct Case {
        const char* name;
        std::function<Routine(int&)> make;
        // Worked at 0.1 s a frame: 0.25 s is reached in frame 3 (0.3 s) and the nested 0.15 s in
        // frame 2 (0.2 s). The "until" case ends in frame 2 because its flag is set just before
        // that frame runs.
        int framesBeforeDone;  // frames of 0.1 s after starting
    };
    bool flag = false;
    std::vector<Case> cases = {
        {"frame",
         [](int& d) -> Routine {
             co_await WaitForFrame();
             ++d;
         },
         1},
        {"seconds",
         [](int& d) -> Routine {
             co_await WaitSeconds(0.25f);
             ++d;
         },
         3},
        {"zero seconds still waits a frame",
         [](int& d) -> Routine {
             co_await WaitSeconds(0);
             ++d;
         },
         1},
        {"until",
         [&flag](int& d) -> Routine {
             co_await WaitUntil([&flag] { return flag; });
             ++d;
         },
         2},
        {"nested",
         [](int& d) -> Routine {
             auto inner = []() -> Routine { co_await WaitSeconds(0.15f); };
             co_await inner();
             ++d;
         },
         2},
    };
    for (auto& c : cases) {
        int done = 0;
        flag = false;
        p->StartCoroutine(c.make(done));
        // Five frames is a cap above the longest case, so a routine that never resumes fails the
        // check on done instead of looping forever.
        for (int f = 1; f <= 5; ++f) {
            if (f == 2) flag = true;
            player->Frame(0.1f);
            if (done) {
                EXPECT_EQ(f, c.framesBeforeDone) << c.name;
                break;
            }
        }
        EXPECT_EQ(done, 1) << c.name;
    }
}

TEST_F(CoreTest, ScaledWaitsPauseWithTimeScaleRealWaitsDoNot) {
    Probe* p = MakeProbe("a");
    int scaled = 0, real = 0;
    // A captureless lambda called on the spot is fine here: the reference parameter is copied into
    // the coroutine's frame, so nothing depends on the closure after this statement.
    p->StartCoroutine([](int& d) -> Routine {
        co_await WaitSeconds(0.5f);
        ++d;
    }(scaled));
    p->StartCoroutine([](int& d) -> Routine {
        co_await WaitRealSeconds(0.5f);
        ++d;
    }(real));
    Time::set_timeScale(0);
    // Ten frames make one real second, twice the real wait, while scaled time stands still. The
    // six frames after the scale returns give 0.6 s, leaving a margin over the 0.5 s scaled wait.
    RunFrames(10, 0.1f);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    Time::set_timeScale(1);
    RunFrames(6, 0.1f);
    EXPECT_EQ(scaled, 1);
}

TEST_F(CoreTest, StoppingRoutines) {
    Probe* p = MakeProbe("a");
    int reached = 0;
    auto slow = [](int& r) -> Routine {
        co_await WaitSeconds(1);
        ++r;
    };
    RoutineHandle h = p->StartCoroutine(slow(reached));
    EXPECT_TRUE(h.IsRunning());
    p->StopCoroutine(h);
    EXPECT_FALSE(h.IsRunning());

    // A parent stopped while its nested child runs stops the child too.
    auto parent = [&](int& r) -> Routine {
        co_await slow(r);
        ++r;
    };
    p->StartCoroutine(parent(reached));
    p->StopAllCoroutines();

    // A routine that stops its own owner's routines ends at its next wait.
    auto selfStop = [](Probe* owner, int& r) -> Routine {
        // The body is still executing when it stops its own owner, so it carries on to the next
        // co_await. The first increment counts and the second must not.
        owner->StopAllCoroutines();
        ++r;
        co_await WaitForFrame();
        ++r;
    };
    p->StartCoroutine(selfStop(p, reached));
    // Four seconds of frames outlast the one-second waits several times over, so a routine that
    // was not really stopped would have raised the count above the single increment from selfStop.
    RunFrames(80, 0.05f);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(player->routineCount(), 0u);
}

TEST_F(CoreTest, RoutineErrorsAreLoggedAndEndOnlyThatRoutine) {
    Probe* p = MakeProbe("a");
    p->traceUpdates = false;
    p->StartCoroutine([]() -> Routine {
        co_await WaitForFrame();
        throw std::runtime_error("routine broke");
    }());
    // The throw happens in the first frame; the second shows that the frame loop keeps running
    // after it.
    RunFrames(2);
    EXPECT_TRUE(logs->Contains("routine broke"));
    EXPECT_EQ(player->routineCount(), 0u);
}

// The game's threads (the UI thread, downloads, the shadow drawer) log while the main thread does.
TEST_F(CoreTest, LinesFromManyThreadsReachAListenerOneAtATime) {
    Debug::SetEchoToStderr(false);
    std::atomic<int> inside{0}, overlaps{0};
    std::vector<std::string> seen;  // unguarded on purpose: delivery must serialise it
    const int id = Debug::Subscribe([&](const LogEntry& e) {
        // Logging before the counter is raised keeps a nested delivery on the same thread from
        // being counted as an overlap.
        if (e.message == "outer") Debug::Log("inner");  // a listener may log itself
        if (inside.fetch_add(1) != 0) ++overlaps;
        // Yielding widens the time spent inside the listener, which makes two threads meeting
        // there far more likely to be noticed.
        for (int i = 0; i < 50; ++i) std::this_thread::yield();
        seen.push_back(e.message);
        inside.fetch_sub(1);
    });
    // Being constexpr lets the thread lambda read kLines without capturing it.
    constexpr int kThreads = 6, kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kLines; ++i) Debug::Log(i % 50 == 0 ? "outer" : "line");
        });
    for (auto& t : threads) t.join();
    Debug::Unsubscribe(id);
    Debug::SetEchoToStderr(true);
    EXPECT_EQ(overlaps.load(), 0);
    // Each thread logs 150 lines, of which those at 0, 50 and 100 are "outer" and draw one "inner"
    // each. That makes 6 * 153 = 918 entries, 18 of them "inner".
    EXPECT_EQ(seen.size(), size_t(kThreads * (kLines + kLines / 50)));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "inner"), kThreads * kLines / 50);
}

TEST_F(CoreTest, AnUnsubscribedListenerIsNotCalledAgainFromAnyThread) {
    Debug::SetEchoToStderr(false);
    std::atomic<bool> entered{false}, go{false}, unsubscribed{false};
    std::atomic<int> calls{0};
    // Both ids are declared ahead of the listeners because the first listener reads late by
    // reference, before that id has been assigned. Both are set before the logging thread starts.
    int early = -1, late = -1;
    early = Debug::Subscribe([&](const LogEntry& e) {
        if (e.message != "slow") return;
        entered = true;
        while (!go) std::this_thread::yield();  // a line still being delivered on the logging thread
        Debug::Unsubscribe(late);               // a listener may drop another that is yet to be called
    });
    late = Debug::Subscribe([&](const LogEntry&) { ++calls; });
    std::thread logger([] { Debug::Log("slow"); });
    while (!entered) std::this_thread::yield();
    // Unsubscribing from a second thread lets the main thread watch the call block while the
    // listener is held in its loop. It may return only after go releases the listener.
    std::thread dropper([&] {
        Debug::Unsubscribe(early);
        unsubscribed = true;
    });
    // Gives the dropper time to reach Unsubscribe. A slow machine cannot fail the check below,
    // since a dropper that has not got there yet also leaves the flag false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(unsubscribed) << "Unsubscribe returned while its listener was still being called";
    go = true;
    logger.join();
    dropper.join();
    EXPECT_TRUE(unsubscribed);
    EXPECT_EQ(calls.load(), 0) << "dropped before its turn in that line";
    Debug::Log("after");
    EXPECT_EQ(calls.load(), 0);
    Debug::SetEchoToStderr(true);
}

TEST_F(CoreTest, RoutinesCannotStartOnInactiveObjects) {
    Probe* p = MakeProbe("a");
    p->gameObject()->SetActive(false);
    RoutineHandle h = p->StartCoroutine([]() -> Routine { co_return; }());
    EXPECT_FALSE(h.IsRunning());
    // The log line is what tells a refusal from an empty routine that ran and ended at once.
    EXPECT_TRUE(logs->Contains("inactive"));
}

TEST_F(CoreTest, TimersSurviveDeactivationButNotDestruction) {
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    int fired = 0;
    // Each timer adds a different power of ten, so the sum shows which ones fired: 1000 means the
    // realtime one alone, 1001 that the scaled one on the inactive object has followed.
    Timers::Once(a->gameObject(), 0.3f, [&] { fired += 1; });
    TimerHandle viaB = Timers::Once(b, 0.3f, [&] { fired += 10; });
    TimerHandle cancelled = Timers::Once(a, 0.3f, [&] { fired += 100; });
    Timers::OnceRealtime(a, 0.3f, [&] { fired += 1000; });
    a->gameObject()->SetActive(false);
    Destroy(b->gameObject());
    cancelled.Cancel();
    Time::set_timeScale(0);
    // Covers 0.4 real seconds at scale 0, enough for the 0.3 s realtime timer only. The destroy of
    // b also completes in these frames, which ends its timer.
    RunFrames(4, 0.1f);
    EXPECT_EQ(fired, 1000);
    EXPECT_FALSE(viaB.IsPending());
    Time::set_timeScale(1);
    RunFrames(4, 0.1f);
    EXPECT_EQ(fired, 1001);
}

TEST_F(CoreTest, InstantiateCopiesFieldsAndRemapsReferencesIntoTheCopy) {
    GameObject* outside = GameObject::Create("outside");
    GameObject* root = GameObject::Create("root");
    GameObject* body = GameObject::Create("Body", root->transform());
    GameObject* hand = GameObject::Create("Hand", body->transform());
    Probe* probe = hand->AddComponent<Probe>();
    auto* link = root->AddComponent<Linker>();
    link->speed = 3.5f;
    link->label = "boss";
    link->other = hand;
    link->probe = probe;
    link->targets = {hand, outside};
    link->slot = {7, body};
    link->pings = 9;
    body->transform()->set_localPosition({1, 2, 3});
    root->set_tag("Player");
    hand->SetActive(false);

    // References to objects inside the copied tree must point at their counterparts in the copy,
    // while those to objects outside it keep their target. The targets list holds one of each.
    GameObject* copy = Instantiate(*root);
    auto* clink = copy->GetComponent<Linker>();
    ASSERT_NE(clink, nullptr);
    GameObject* chand = copy->transform()->Find("Body/Hand")->gameObject();
    EXPECT_EQ(copy->name(), "root(Clone)");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_FALSE(chand->activeSelf());
    EXPECT_EQ(clink->speed, 3.5f);
    EXPECT_EQ(clink->label, "boss");
    EXPECT_EQ(clink->other.get(), chand);
    EXPECT_EQ(clink->probe.get(), chand->GetComponent<Probe>());
    EXPECT_NE(clink->probe.get(), probe);
    ASSERT_EQ(clink->targets.size(), 2u);
    EXPECT_EQ(clink->targets[0].get(), chand);
    EXPECT_EQ(clink->targets[1].get(), outside);  // outside the tree: shared
    EXPECT_EQ(clink->slot.count, 7);
    EXPECT_EQ(clink->slot.target.get(), chand->transform()->parent()->gameObject());
    EXPECT_EQ(clink->pings, 0);  // not a registered field
    EXPECT_EQ(chand->transform()->parent()->localPosition(), (Vector3{1, 2, 3}));
}

TEST_F(CoreTest, InstantiatedCopyWakesOnlyWhenActive) {
    GameObject* src = GameObject::Create("src");
    src->AddComponent<Probe>();
    trace.clear();
    // The source is inactive when copied, so the copy starts inactive too and its Awake is held
    // back until SetActive(true).
    src->SetActive(false);
    GameObject* copy = Instantiate(*src, Vector3{4, 0, 0}, Quaternion::identity());
    EXPECT_TRUE(trace.empty() || trace == std::vector<std::string>{"src.OnDisable"});
    trace.clear();
    copy->SetActive(true);
    EXPECT_THAT(trace, ElementsAre("src(Clone).Awake", "src(Clone).OnEnable"));
    EXPECT_EQ(copy->transform()->position(), (Vector3{4, 0, 0}));
}

TEST_F(CoreTest, MessagesCallRegisteredMethodsByName) {
    auto* link = GameObject::Create("o")->AddComponent<Linker>();
    link->gameObject()->SendMessage("Ping");
    link->SendMessage("SetSpeed", 2.5f);
    link->SendMessage("SetSpeed", 4);  // an int reaches a float parameter
    // An unknown name is tolerated: the call returns and changes neither pings nor speed.
    link->SendMessage("NoSuchMethod");
    EXPECT_EQ(link->pings, 1);
    EXPECT_EQ(link->speed, 4.0f);
}

TEST_F(CoreTest, WeakHandlesEmptyWhenTheObjectDiesAndSlotsAreReused) {
    GameObject* a = GameObject::Create("a");
    Ref<GameObject> ra(a);
    // Takes effect at once, without a frame, so the handle is empty on the next line. It must stay
    // empty even if b takes over the same slot, so a handle has to tell a slot's new occupant from
    // its old one.
    DestroyImmediate(a);
    EXPECT_FALSE(ra);
    GameObject* b = GameObject::Create("b");  // may reuse a's slot
    EXPECT_FALSE(ra);
    EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(CoreTest, TransformHierarchyAndSpaces) {
    Transform* a = GameObject::Create("A")->transform();
    Transform* b = GameObject::Create("B", a)->transform();
    a->set_position({10, 0, 0});
    a->set_rotation(Quaternion::Euler(0, 90, 0));
    a->set_localScale({2, 2, 2});
    b->set_localPosition({0, 0, 1});
    // Local (0, 0, 1) doubles to (0, 0, 2), the 90 degree yaw turns it to (2, 0, 0), and the
    // parent's offset gives (12, 0, 0).
    Vector3 p = b->position();
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    Vector3 back = a->InverseTransformPoint(p);
    EXPECT_NEAR(back.z, 1, 1e-4);

    // Detaching writes the world values into the local ones: position 12 and scale 2. Reattaching
    // with false then leaves those numbers as they are, so the object moves in the world instead.
    b->SetParent(nullptr, true);  // keeps world placement
    EXPECT_NEAR(b->position().x, 12, 1e-4);
    EXPECT_NEAR(b->localScale().x, 2, 1e-4);
    b->SetParent(a, false);  // keeps local values
    EXPECT_NEAR(b->localPosition().x, 12, 1e-4);

    Transform* c = GameObject::Create("C")->transform();
    c->set_position({0, 0, 0});
    c->LookAt(Vector3{5, 0, 0});
    EXPECT_NEAR(c->forward().x, 1, 1e-4);
    c->Translate({0, 0, 2});  // along its own forward
    EXPECT_NEAR(c->position().x, 2, 1e-4);

    a->SetParent(b);  // a cycle is refused
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(logs->Contains("descendant"));
}

TEST_F(CoreTest, LookupsFollowHierarchyOrderAndActivity) {
    GameObject* root = GameObject::Create("Root");
    GameObject* x = GameObject::Create("X", root->transform());
    GameObject* y = GameObject::Create("Y", root->transform());
    GameObject* z = GameObject::Create("Z", x->transform());
    for (auto* g : {root, x, y, z}) g->AddComponent<Probe>();
    y->SetActive(false);
    auto ids = [](std::vector<Probe*> v) {
        std::vector<std::string> out;
        for (auto* p : v) out.push_back(p->id());
        return out;
    };
    // The walk is depth first: Z comes before Y because X's whole subtree is visited before X's
    // next sibling, although Y was created earlier.
    EXPECT_THAT(ids(root->GetComponentsInChildren<Probe>()), ElementsAre("Root", "X", "Z"));
    EXPECT_THAT(ids(root->GetComponentsInChildren<Probe>(true)), ElementsAre("Root", "X", "Z", "Y"));
    EXPECT_EQ(z->GetComponentInParent<Linker>(), nullptr);
    // The search begins with the object itself, so z finds its own probe before reaching X or
    // Root.
    EXPECT_EQ(z->GetComponentInParent<Probe>()->id(), "Z");
    EXPECT_EQ(GameObject::Find("Root/X/Z"), z);
    EXPECT_EQ(GameObject::Find("/X"), nullptr);  // not a root
    EXPECT_EQ(GameObject::Find("Y"), nullptr);   // inactive
    z->transform()->SetAsFirstSibling();         // already first child of X: no change
    y->transform()->SetSiblingIndex(0);
    EXPECT_EQ(root->transform()->GetChild(0)->gameObject(), y);
}

TEST_F(CoreTest, PersistentObjectsSurviveSceneUnloadAndAppEventsReachLiveComponents) {
    struct Listener : Component {
        ENG_TYPE(Listener, Component)
    public:
        void OnApplicationPause(bool p) override { Trace(p ? "pause" : "resume"); }
        void OnApplicationQuit() override { Trace("quit"); }
    };
    GameObject* keep = GameObject::Create("keep");
    keep->AddComponent<Listener>();
    DontDestroyOnLoad(keep);
    // An inactive listener gets no application events. Had it received them, each entry below
    // would appear twice.
    GameObject::Create("gone")->AddComponent<Listener>()->gameObject()->SetActive(false);
    player->Pause(true);
    player->Pause(false);
    player->Quit();
    EXPECT_THAT(trace, ElementsAre("pause", "resume", "quit"));
    Ref<GameObject> ref(keep);
    SceneManager::UnloadScene(SceneManager::GetActiveScene());
    EXPECT_TRUE(ref);
    EXPECT_EQ(keep->scene(), SceneManager::PersistentScene());
}

TEST_F(CoreTest, SystemsMayAddAndRemoveSystemsWhileRunning) {
    int selfRemoving = 0, added = 0;
    // Declared before the call because the lambda needs the id that AddSystem returns only later;
    // it reads it by reference when it runs.
    int id = 0;
    id = player->AddSystem(FramePhase::Tweens, [&] {
        ++selfRemoving;
        // The callback goes on using its captures after removing itself, so the player must keep a
        // removed system's callable alive until the call returns.
        player->RemoveSystem(id);
        player->AddSystem(FramePhase::Tweens, [&] { ++added; });
    });
    RunFrames(3);
    // The first system runs in frame 1 only, and its replacement runs in frames 2 and 3, which
    // makes two.
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(added, 2);  // joins from the next frame on
}

TEST_F(CoreTest, EngineTypesAreKnownByNameFromTheStart) {
    // CoreTest registers none of these itself, so finding them shows the engine's own types need
    // no RegisterType call from a test.
    for (const char* name : {"Transform", "BoxCollider", "Rigidbody", "NavMeshAgent", "AudioSource", "Camera",
                             "MeshRenderer", "ParticleSystem", "Animator", "SkeletonAnimation", "RectTransform",
                             "Canvas", "Button", "Image", "Text", "Outline"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
}

TEST_F(CoreTest, ObjectsMadeAfterEverySceneIsUnloadedGoToAFreshScene) {
    SceneManager::UnloadScene(SceneManager::GetActiveScene());
    EXPECT_EQ(SceneManager::GetActiveScene(), nullptr);
    // With no active scene left, creating an object makes one and sets it active, so the new
    // object is never without a scene.
    GameObject* go = GameObject::Create("late");
    ASSERT_NE(go->scene(), nullptr);
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_EQ(SceneManager::GetActiveScene(), go->scene());
}
