// Sequences: timeline layout, callbacks on time, loops, nesting, kill and complete.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "support/Headless.h"
#include "tween/Tween.h"

using namespace eng;
using tween::Ease;
using tween::LoopType;

namespace {

constexpr float kDt = 0.125f;

// Gives each test a fresh player with one object to move, scale and fade. Linear easing makes an
// expected value the plain share of elapsed time.
class TweenSequenceTest : public test::Headless {
public:
    void SetUp() override {
        Headless::SetUp();
        // Must follow Headless::SetUp, because a fresh player starts with another default ease and
        // the halfway values below would no longer hold.
        tween::SetDefaultEase(Ease::Linear);
        t = GameObject::Create("mover")->transform();
        group = t->gameObject()->AddComponent<CanvasGroup>();
    }
    // Turns seconds into whole frames, so 0.75 gives 6. A time that is not a multiple of kDt is
    // rounded to the nearest frame, and 0 runs none.
    void Run(float seconds) { RunFrames(static_cast<int>(std::lround(seconds / kDt)), kDt); }
    Transform* t = nullptr;
    CanvasGroup* group = nullptr;
};

TEST_F(TweenSequenceTest, ElementsPlayAtTheirPlaceOnTheTimeline) {
    std::vector<float> at2, atEnd;
    int completes = 0;
    // The layout is: first move and scale 0 to 1, gap 1 to 1.5, second move 1.5 to 2.5, fade 0.5
    // to 1.5, callbacks at 2 and 2.5. The inserted fade ends before the last move, so it does not
    // lengthen the sequence.
    auto s = tween::NewSequence()
                 .Append(tween::MoveX(t, 1, 1))
                 .Join(tween::Scale(t, 2.0f, 1))
                 .AppendInterval(0.5f)
                 .Append(tween::MoveX(t, 3, 1))
                 .Insert(0.5f, tween::Fade(group, 0, 1))
                 .InsertCallback(2, [&] { at2.push_back(Time::time()); })
                 .AppendCallback([&] { atEnd.push_back(Time::time()); })
                 .OnComplete([&] { ++completes; });
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    // Expected state at absolute times. At 1.25 the fade is 0.75 of the way, leaving alpha 0.25;
    // at 2 the second move is halfway from 1 to 3.
    struct Check {
        float time, x, scale, alpha;
    } checks[] = {
        {0.5f, 0.5f, 1.5f, 1}, {1.0f, 1, 2, 0.5f}, {1.25f, 1, 2, 0.25f},
        {1.5f, 1, 2, 0},       {2.0f, 2, 2, 0},    {2.5f, 3, 2, 0},
    };
    float now = 0;
    for (const Check& c : checks) {
        SCOPED_TRACE(c.time);
        // The table holds absolute times, so only the difference from the previous row is run.
        Run(c.time - now);
        now = c.time;
        EXPECT_NEAR(t->position().x, c.x, 1e-4f);
        EXPECT_NEAR(t->localScale().y, c.scale, 1e-4f);
        EXPECT_NEAR(group->alpha(), c.alpha, 1e-4f);
    }
    // A single entry shows both that the callback ran on its exact frame and that it ran once.
    EXPECT_EQ(at2, std::vector<float>{2.0f});
    EXPECT_EQ(atEnd, std::vector<float>{2.5f});
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(tween::ActiveCount(), 0);
}

// The marker is a one-second move on y from 0 to 1. Its start is found from outside: y is still 0
// at markerStart and 0.25 a quarter second later.
TEST_F(TweenSequenceTest, LayoutOperationsPlaceTheMarker) {
    struct Case {
        const char* name;
        std::function<void(tween::Sequence&, TweenSequenceTest&, tween::Tween)> build;
        float duration, markerStart;
    };
    const Case cases[] = {
        {"append", [](auto& s, auto& f, auto m) { s.Append(tween::Scale(f.t, 2.0f, 1)).Append(m); }, 2, 1},
        {"join", [](auto& s, auto& f, auto m) { s.Append(tween::Scale(f.t, 2.0f, 1)).Join(m); }, 1, 0},
        {"insert", [](auto& s, auto& f, auto m) { s.Append(tween::Scale(f.t, 2.0f, 2)).Insert(0.25f, m); }, 2, 0.25f},
        {"prepend", [](auto& s, auto& f, auto m) { s.Append(tween::Scale(f.t, 2.0f, 1)).Prepend(m); }, 2, 0},
        {"prepend interval", [](auto& s, auto&, auto m) { s.Append(m).PrependInterval(0.5f); }, 1.5f, 0.5f},
        {"delay", [](auto& s, auto&, auto m) { s.Append(m.SetDelay(0.25f)); }, 1.25f, 0.25f},
        {"join an interval",
         [](auto& s, auto& f, auto m) { s.Append(tween::Scale(f.t, 2.0f, 1)).AppendInterval(0.5f).Join(m); }, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player per case clears the old tweens and position. It has to come before MoveY,
        // since SetUp replaces t.
        TearDown();
        SetUp();
        auto s = tween::NewSequence();
        c.build(s, *this, tween::MoveY(t, 1, 1));
        EXPECT_FLOAT_EQ(s.Duration(), c.duration);
        Run(c.markerStart);
        EXPECT_FLOAT_EQ(t->position().y, 0);
        Run(0.25f);
        EXPECT_NEAR(t->position().y, 0.25f, 1e-4f);
    }
}

// At 1.25 the second loop is a quarter done: Restart gives 0.5, Yoyo runs back from 2 to 1.5, and
// Incremental adds 0.5 to the 2 already gained.
TEST_F(TweenSequenceTest, LoopsReplayTheTimeline) {
    struct Case {
        LoopType type;
        float at1_25, atEnd;
    } cases[] = {{LoopType::Restart, 0.5f, 2}, {LoopType::Yoyo, 1.5f, 0}, {LoopType::Incremental, 2.5f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The previous case leaves x at its own end value, and MoveX starts from wherever the
        // object is, so without the reset the next case would start wrong.
        t->set_position({0, 0, 0});
        int calls = 0, completes = 0;
        auto s = tween::NewSequence()
                     .Append(tween::MoveX(t, 2, 1))
                     .InsertCallback(0.5f, [&] { ++calls; })
                     .SetLoops(2, c.type)
                     .OnComplete([&] { ++completes; });
        Run(1.25f);
        EXPECT_NEAR(t->position().x, c.at1_25, 1e-4f);
        EXPECT_TRUE(s.IsActive());
        Run(0.75f);
        EXPECT_NEAR(t->position().x, c.atEnd, 1e-4f);
        // The callback sits in the middle of the loop, so it is due at 0.5 and 1.5 in either
        // direction. Completion is reported once for the whole run, not per loop.
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST_F(TweenSequenceTest, EndlessSequenceFiresItsCallbackEveryLoop) {
    int calls = 0;
    auto s = tween::NewSequence().AppendInterval(0.5f).AppendCallback([&] { ++calls; }).SetLoops(-1);
    // Loops end at 0.5, 1, 1.5 and 2, which makes four calls; the fifth would come at 2.5.
    Run(2.25f);
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(s.IsActive());
    s.Kill();
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, NestedSequencesRunOnTheOuterClock) {
    int innerDone = 0;
    auto inner = tween::NewSequence().Append(tween::MoveX(t, 1, 1)).AppendCallback([&] { ++innerDone; });
    // The inner sequence fills 0.5 to 1.5 of the outer one. The last move starts from the x of 1
    // that the inner sequence leaves behind.
    auto outer = tween::NewSequence().AppendInterval(0.5f).Append(inner).Append(tween::MoveX(t, 0, 0.5f));
    EXPECT_FLOAT_EQ(outer.Duration(), 2);
    Run(1);
    EXPECT_NEAR(t->position().x, 0.5f, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(t->position().x, 1, 1e-4f);
    EXPECT_EQ(innerDone, 1);
    Run(0.5f);
    EXPECT_NEAR(t->position().x, 0, 1e-4f);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenSequenceTest, ChildrenFollowTheSequenceOnly) {
    // The child's own scale of 10 has no effect inside a sequence: a quarter second after its
    // start x is 1, where its own scale would already have brought it to 4.
    auto child = tween::MoveX(t, 4, 1).SetTimeScale(10);
    auto s = tween::NewSequence().AppendInterval(0.5f).Append(child);
    Run(0.75f);
    EXPECT_NEAR(t->position().x, 1, 1e-4f);
    EXPECT_TRUE(child.IsActive());
    s.Pause();
    Run(0.5f);
    EXPECT_NEAR(t->position().x, 1, 1e-4f);
    s.Play();
    s.SetTimeScale(2);
    // A quarter second at double speed adds 0.5 to the child's 0.25, so x is 4 * 0.75 = 3.
    Run(0.25f);
    EXPECT_NEAR(t->position().x, 3, 1e-4f);
}

// Killing leaves x at 0.5 and skips the end callbacks. Killing with completion jumps to 3 and runs
// them first. OnKill is called once either way, for the child too.
TEST_F(TweenSequenceTest, KillStopsEverythingAndCompleteFinishesIt) {
    struct Case {
        const char* name;
        bool complete;
        float x;
        int completes, endCalls;
    } cases[] = {{"kill", false, 0.5f, 0, 0}, {"complete", true, 3, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->set_position({0, 0, 0});
        int completes = 0, endCalls = 0, kills = 0, childKills = 0;
        auto first = tween::MoveX(t, 1, 1).OnKill([&] { ++childKills; });
        auto s = tween::NewSequence()
                     .Append(first)
                     .Append(tween::MoveX(t, 3, 1))
                     .AppendCallback([&] { ++endCalls; })
                     .OnComplete([&] { ++completes; })
                     .OnKill([&] { ++kills; });
        Run(0.5f);
        s.Kill(c.complete);
        EXPECT_NEAR(t->position().x, c.x, 1e-4f);
        EXPECT_EQ(completes, c.completes);
        EXPECT_EQ(endCalls, c.endCalls);
        EXPECT_EQ(kills, 1);
        EXPECT_EQ(childKills, 1);
        EXPECT_FALSE(first.IsActive());
        // Further frames prove that nothing is left running that could still move the object.
        Run(1);
        EXPECT_NEAR(t->position().x, c.x, 1e-4f);
    }
}

TEST_F(TweenSequenceTest, ASequenceMayKillItselfFromItsCallback) {
    // The handle is declared first so that the callback can capture it by reference; by the time a
    // frame runs the callback, it has been assigned.
    tween::Sequence s;
    s = tween::NewSequence().Append(tween::MoveX(t, 2, 1)).InsertCallback(0.5f, [&] { s.Kill(); });
    Run(1);
    EXPECT_NEAR(t->position().x, 1, 1e-4f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, CompletingFromAChildsCallbackFinishesTheSequenceOnce) {
    tween::Sequence s;
    int completes = 0, endCalls = 0;
    // This callback runs while the sequence is still updating its child, so completing must work
    // from inside that update and still report the end only once.
    auto first = tween::MoveX(t, 1, 0.25f).OnComplete([&] { s.Complete(); });
    s = tween::NewSequence()
            .Append(first)
            .Append(tween::MoveX(t, 5, 1))
            .AppendCallback([&] { ++endCalls; })
            .OnComplete([&] { ++completes; });
    Run(0.25f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_NEAR(t->position().x, 5, 1e-4f);
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenSequenceTest, AChildWhoseTargetDiesDropsOut) {
    Transform* doomed = GameObject::Create("doomed")->transform();
    int completes = 0;
    auto s = tween::NewSequence().Append(tween::MoveX(doomed, 5, 1)).Join(tween::MoveX(t, 1, 1)).OnComplete([&] {
        ++completes;
    });
    Run(0.25f);
    // The first child loses its target a quarter of the way in; the joined move must carry on and
    // bring the sequence to its normal completion.
    Destroy(doomed->gameObject());
    Run(1);
    EXPECT_NEAR(t->position().x, 1, 1e-4f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, BadAdditionsAreRefusedWithAWarning) {
    auto started = tween::MoveY(t, 1, 1);
    auto held = tween::MoveZ(t, 1, 1);
    auto s = tween::NewSequence().Append(tween::MoveX(t, 1, 1)).Append(held);
    // A tween belongs to one sequence at most, so the second Append is refused and held stays in
    // s.
    tween::NewSequence().Append(held);
    EXPECT_TRUE(logs->Contains("in a sequence already"));
    s.Append(s);
    EXPECT_TRUE(logs->Contains("cannot contain itself"));
    Run(0.25f);
    // The refused scale tween is not lost: it runs by itself from here, which gives 1.75 after the
    // last 0.75 seconds.
    s.Append(tween::Scale(t, 2.0f, 1));
    EXPECT_TRUE(logs->Contains("the sequence has already started"));
    tween::NewSequence().Append(started);
    EXPECT_TRUE(logs->Contains("the tween has already started"));
    // Only the two accepted moves of one second count; the refused additions leave the length
    // alone.
    EXPECT_FLOAT_EQ(s.Duration(), 2);
    Run(0.75f);
    EXPECT_FALSE(started.IsActive());  // ran by itself
    EXPECT_NEAR(t->localScale().x, 1.75f, 1e-4f);
}

}  // namespace
