// Tween control: kill and complete, callbacks, KillAll, dead targets, handles and pool growth.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "support/Headless.h"
#include "tween/Tween.h"

using namespace eng;
using tween::Ease;
using tween::LoopType;

namespace {

// An eighth of a second is exact in binary, so frame times add up without rounding: eight frames
// are exactly 1 s.
constexpr float kDt = 0.125f;

// Counts the callbacks of the tween it watches. The callbacks hold this object's address, so it
// must stay in place for as long as the tween can call them.
struct Calls {
    int updates = 0, completes = 0, kills = 0;
    template <class H>
    H Watch(H h) {
        return h.OnUpdate([this] { ++updates; }).OnComplete([this] { ++completes; }).OnKill([this] { ++kills; });
    }
};

class TweenControlTest : public test::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        // With linear easing an expected position is simply the share of time passed, such as 2.5
        // of 10 after a quarter second.
        tween::SetDefaultEase(Ease::Linear);
        t = GameObject::Create("mover")->transform();
    }
    Transform* Make(const char* name) { return GameObject::Create(name)->transform(); }
    Transform* t = nullptr;
};

TEST_F(TweenControlTest, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
    struct Case {
        const char* name;
        bool complete;
        float x;
        int completes;
    } cases[] = {{"kill", false, 2.5f, 0}, {"kill and complete", true, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases move the same object, so the second must not begin where the first ended.
        t->set_position({0, 0, 0});
        Calls calls;
        auto tw = calls.Watch(tween::MoveX(t, 10, 1));
        RunFrames(2, kDt);
        tw.Kill(c.complete);
        EXPECT_FALSE(tw.IsActive());
        EXPECT_FLOAT_EQ(t->position().x, c.x);
        EXPECT_EQ(calls.completes, c.completes);
        EXPECT_EQ(calls.kills, 1);
        // Taken after the kill, to show that the four further frames neither call back nor move
        // the object.
        const int updates = calls.updates;
        RunFrames(4, kDt);
        EXPECT_FLOAT_EQ(t->position().x, c.x);
        EXPECT_EQ(calls.updates, updates);
        EXPECT_EQ(calls.kills, 1);
    }
}

TEST_F(TweenControlTest, CompleteBeforeTheDelayEndsStartsFromTheCurrentValue) {
    t->set_position({3, 0, 0});
    Calls calls;
    auto tw = calls.Watch(tween::MoveX(t, 10, 1).SetDelay(5));
    // No frame has run and 5 s of delay remain, so Complete has to start the tween itself before
    // it can finish it.
    tw.Complete();
    EXPECT_FLOAT_EQ(t->position().x, 10);
    EXPECT_EQ(calls.completes, 1);
    EXPECT_EQ(calls.kills, 1);
}

TEST_F(TweenControlTest, CompletingAnEndlessTweenEndsItsCurrentLoop) {
    float v = 0;
    Calls calls;
    auto tw = calls.Watch(
        tween::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1).SetLoops(-1, LoopType::Incremental));
    RunFrames(10, kDt);  // 1.25 s: in the second loop
    tw.Complete();
    // Each incremental loop adds 1 to the last, so the second loop ends at 2. An endless tween has
    // no final end to jump to.
    EXPECT_FLOAT_EQ(v, 2);
    EXPECT_EQ(calls.completes, 1);
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenControlTest, FinishedTweensFireCompleteThenKillOnce) {
    std::vector<std::string> order;
    auto tw = tween::Scale(t, 2.0f, 0.25f)
                  .OnStart([&] { order.push_back("start"); })
                  .OnComplete([&] { order.push_back("complete"); })
                  .OnKill([&] { order.push_back("kill"); });
    // Two frames finish the tween; the other three would expose a repeated callback.
    RunFrames(5, kDt);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "complete", "kill"}));
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenControlTest, HandlesOfFinishedOrEmptyTweensDoNothing) {
    auto tw = tween::MoveX(t, 1, 0.125f);
    RunFrames(2, kDt);
    ASSERT_FALSE(tw.IsActive());
    bool called = false;
    // Setters on a finished handle still return a handle, so the chain can be written as usual,
    // but the callback is not attached and Kill(true) completes nothing.
    tw.SetEase(Ease::OutBack).SetLoops(-1).SetDelay(1).OnComplete([&] { called = true; }).Kill(true);
    tw.Complete();
    tw.Pause();
    EXPECT_FALSE(tw.IsPlaying());
    EXPECT_EQ(tw.Duration(), 0);
    // Default-made handles refer to no tween at all.
    tween::Tween empty;
    empty.Kill();
    empty.Play();
    tween::Sequence noSequence;
    noSequence.Append(empty).AppendInterval(1).Kill(true);
    EXPECT_FALSE(called);

    // A handle kept past its player never reaches a tween of the next one.
    auto old = tween::MoveX(t, 1, 1);
    StartPlayer();
    Transform* other = GameObject::Create("other")->transform();
    // Made first in the new player, so it may occupy the same record that the old handle named;
    // the old handle must be told apart from it.
    auto fresh = tween::MoveX(other, 1, 1);
    EXPECT_FALSE(old.IsActive());
    old.Kill();
    EXPECT_TRUE(fresh.IsActive());
}

TEST_F(TweenControlTest, PauseHoldsAndPlayResumes) {
    auto tw = tween::MoveX(t, 8, 1);
    RunFrames(2, kDt);
    tw.Pause();
    EXPECT_TRUE(tw.IsActive());
    EXPECT_FALSE(tw.IsPlaying());
    RunFrames(4, kDt);
    // Two frames of a move over 8 units give 2, and the four paused ones add nothing. Two more
    // after Play reach 4, so paused time is not made up.
    EXPECT_FLOAT_EQ(t->position().x, 2);
    tw.Play();
    RunFrames(2, kDt);
    EXPECT_FLOAT_EQ(t->position().x, 4);
}

TEST_F(TweenControlTest, KillAllTakesTheTweensOfOneTarget) {
    Transform* a = Make("a");
    Transform* b = Make("b");
    auto* group = a->gameObject()->AddComponent<CanvasGroup>();
    auto material = std::make_shared<Material>("m");
    material->SetFloat("_Glow", 0);
    auto aMove = tween::MoveX(a, 5, 1);
    auto aScale = tween::Scale(a, 2.0f, 1);
    auto aFade = tween::Fade(group, 0, 1);
    // This tween animates no object of its own; SetTarget ties it to the group so that KillAll can
    // find it.
    auto linked = tween::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, 1).SetTarget(group);
    auto bMove = tween::MoveX(b, 5, 1);
    auto glow = tween::MaterialFloat(material, 1, 1, "_Glow");

    // Asking by Transform finds only the move and the scale. The fade is tied to the CanvasGroup,
    // so it is left until the whole GameObject is asked for.
    EXPECT_EQ(tween::KillAll(a), 2);
    EXPECT_FALSE(aMove.IsActive());
    EXPECT_FALSE(aScale.IsActive());
    EXPECT_TRUE(aFade.IsActive());
    EXPECT_EQ(tween::KillAll(a->gameObject(), true), 2);  // the fade and the linked tween
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    EXPECT_FALSE(linked.IsActive());
    EXPECT_TRUE(bMove.IsActive());
    EXPECT_EQ(tween::KillAll(material), 1);
    EXPECT_FALSE(glow.IsActive());
    EXPECT_EQ(tween::KillAll(a), 0);
    // Only the move on b is left, since the earlier calls were each limited to their target.
    EXPECT_EQ(tween::KillAll(), 1);
    EXPECT_EQ(tween::ActiveCount(), 0);
}

// KillAll finds records by what they are tied to now: a retarget moves a record, a finished record's
// reused slot belongs to its new target, and kills keep the order of the records.
TEST_F(TweenControlTest, KillAllFollowsRetargetsAndReusedRecords) {
    Transform* a = Make("a");
    Transform* b = Make("b");
    std::vector<std::string> killed;
    // Builds a callback that appends the given name. The name is captured by value because the
    // parameter is gone by the time the callback runs.
    auto note = [&](const char* name) { return [&killed, name] { killed.push_back(name); }; };
    auto moved = tween::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, 1).SetTarget(a).OnKill(note("moved"));
    // From here the tween must be found under b and no longer under a.
    moved.SetTarget(b);
    auto first = tween::MoveX(b, 5, 1).OnKill(note("first"));
    // Shorter than a single frame, so it ends at once while the tweens around it go on.
    auto shortOne = tween::MoveX(a, 5, 0.01f);
    RunFrames(2, kDt);  // the short one ends and its record is released
    EXPECT_FALSE(shortOne.IsActive());
    // Takes a record that was last tied to a, so a stale link would let the KillAll on a below
    // reach it.
    auto reused = tween::Scale(b, 2.0f, 1).OnKill(note("reused"));
    auto stays = tween::Scale(a, 2.0f, 1);

    EXPECT_EQ(tween::KillAll(a->gameObject()), 1);  // only the tween made on a, not the retargeted one
    EXPECT_TRUE(moved.IsActive());
    EXPECT_FALSE(stays.IsActive());
    EXPECT_EQ(tween::KillAll(b->gameObject()), 3);
    // The retargeted tween is still first, so its place comes from its record and not from when it
    // was tied to b.
    EXPECT_THAT(killed, testing::ElementsAre("moved", "first", "reused"));
    EXPECT_EQ(tween::KillAll(b), 0);
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenControlTest, ATweenWhoseTargetDiesStopsSilently) {
    Transform* doomed = Make("doomed");
    auto* group = doomed->gameObject()->AddComponent<CanvasGroup>();
    Calls onTransform, onGroup, onLinked, onSurvivor;
    auto move = onTransform.Watch(tween::MoveX(doomed, 5, 1));
    // The delay outlasts the target, so this covers a tween that dies before it ever starts.
    auto fade = onGroup.Watch(tween::Fade(group, 0, 1).SetDelay(0.5f));
    float v = 0;
    auto linked =
        onLinked.Watch(tween::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1).SetTarget(group));
    auto survivor = onSurvivor.Watch(tween::MoveX(t, 5, 1));
    RunFrames(2, kDt);
    Destroy(doomed->gameObject());
    RunFrames(1, kDt);  // gone at the end of this frame
    // Destroy takes effect at the end of the frame, so the last frame may still update. The count
    // is taken only after it.
    const int updates = onTransform.updates;
    // One and a half seconds, long enough for each of these tweens to have finished had its target
    // lived.
    RunFrames(12, kDt);
    for (Calls* c : {&onTransform, &onLinked}) EXPECT_EQ(c->updates, updates);
    for (Calls* c : {&onTransform, &onGroup, &onLinked}) {
        EXPECT_EQ(c->completes, 0);
        // A dead target ends a tween without OnKill, so cleanup placed there does not run in this
        // case.
        EXPECT_EQ(c->kills, 0);
    }
    EXPECT_EQ(onGroup.updates, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(linked.IsActive());
    EXPECT_EQ(onSurvivor.completes, 1);
    EXPECT_FALSE(survivor.IsActive());
    EXPECT_FLOAT_EQ(t->position().x, 5);

    // A destroyed material ends its tweens the same way.
    auto material = std::make_shared<Material>("m");
    material->SetFloat("_Glow", 0);
    Calls onMaterial;
    onMaterial.Watch(tween::MaterialFloat(material, 1, 1, "_Glow"));
    // The tween does not keep the material alive, so dropping this pointer destroys it.
    material.reset();
    RunFrames(10, kDt);
    EXPECT_EQ(onMaterial.updates + onMaterial.completes + onMaterial.kills, 0);
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenControlTest, CallbacksMayKillAndCreateTweens) {
    Transform* a = Make("a");
    Transform* b = Make("b");
    tween::Tween other = tween::MoveX(b, 100, 1);
    tween::Tween spawned;
    tween::Tween self;
    int selfUpdates = 0;
    // The handle is captured by reference because it is assigned only after the callback has been
    // built, so it must be declared beforehand.
    self = tween::MoveX(a, 10, 1).OnUpdate([&] {
        if (++selfUpdates == 2) self.Kill();
    });
    // Its first update completes the other tween, which puts b at 100; the second finds that
    // handle finished and does nothing. The move ends on that same second frame and starts a new
    // tween from inside the pass.
    auto chain = tween::MoveY(a, 1, 0.25f).OnUpdate([&] { other.Kill(true); }).OnComplete([&] {
        spawned = tween::MoveZ(a, 4, 0.25f).OnComplete([&] { tween::KillAll(); });
    });
    RunFrames(2, kDt);
    EXPECT_FALSE(other.IsActive());
    EXPECT_FLOAT_EQ(b->position().x, 100);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(selfUpdates, 2);
    EXPECT_FALSE(chain.IsActive());
    ASSERT_TRUE(spawned.IsActive());
    EXPECT_FLOAT_EQ(a->position().z, 0);  // made mid-pass: it starts on the next frame
    // The new tween needs two of these frames, and its own completion then calls KillAll while
    // tweens are being stepped.
    RunFrames(3, kDt);
    EXPECT_FLOAT_EQ(a->position().z, 4);
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenControlTest, CompletingFromItsOwnCallbackFinishesAfterThatStep) {
    tween::Tween tw;
    int completes = 0, kills = 0;
    // One frame would reach only 0.5. Completing from inside the update must wait until the step
    // is over, then jump to 4 and fire each callback once.
    tw = tween::MoveX(t, 4, 1).OnUpdate([&] { tw.Complete(); }).OnComplete([&] { ++completes; }).OnKill([&] {
        ++kills;
    });
    RunFrames(1, kDt);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_FLOAT_EQ(t->position().x, 4);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenControlTest, ACallbackMayReplaceOrClearItself) {
    int first = 0, second = 0;
    tween::Tween tw;
    // The callback replaces itself while it is running: it counts once, and the new one takes the
    // two remaining frames.
    tw = tween::MoveX(t, 1, 1).OnUpdate([&] {
        ++first;
        tw.OnUpdate([&] { ++second; });
    });
    RunFrames(3, kDt);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    tw.OnUpdate([&] {
        ++first;
        tw.OnUpdate(nullptr);
    });
    // Six frames make 0.75 s of a 1 s tween, so it is still running here and only the cleared
    // callback explains why the count stops at 2.
    RunFrames(3, kDt);
    EXPECT_EQ(first, 2);
}

TEST_F(TweenControlTest, AThrowingCallbackIsLoggedAndTheTweenGoesOn) {
    logs->Clear();
    // Keeps the expected exceptions out of the test output. The setting is static, so it is turned
    // on again below.
    Debug::SetEchoToStderr(false);
    auto tw = tween::MoveX(t, 2, 0.5f).OnUpdate([] { throw std::runtime_error("boom"); });
    RunFrames(4, kDt);
    Debug::SetEchoToStderr(true);
    // One for each of the four frames of 0.5 s: the callback stays attached after throwing, and
    // the tween still reaches its end.
    EXPECT_EQ(logs->Count(LogType::Exception), 4);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_FLOAT_EQ(t->position().x, 2);
}

TEST_F(TweenControlTest, PoolsGrowPastTheirCapacity) {
    tween::SetCapacity(8, 2);
    const tween::Capacity reserved = tween::GetCapacity();
    // Ten is 8 tweens plus 2 sequences, as a sequence takes up a tween record too.
    EXPECT_GE(reserved.tweens, 10);
    EXPECT_GE(reserved.sequences, 2);
    std::vector<Transform*> movers;
    for (int i = 0; i < 300; ++i) {
        movers.push_back(Make("m"));
        // The handles are dropped on purpose: a tween runs on without one.
        tween::MoveX(movers.back(), static_cast<float>(i), 0.5f);
    }
    for (int i = 0; i < 20; ++i) tween::NewSequence().Append(tween::MoveY(movers[i], 1, 0.25f));
    // 300 moves, 20 sequences and the 20 tweens inside them.
    EXPECT_EQ(tween::ActiveCount(), 340);
    const tween::Capacity grown = tween::GetCapacity();
    EXPECT_GE(grown.tweens, 340);
    EXPECT_GE(grown.sequences, 20);
    RunFrames(4, kDt);
    EXPECT_EQ(tween::ActiveCount(), 0);
    for (int i = 0; i < 300; ++i) ASSERT_FLOAT_EQ(movers[i]->position().x, static_cast<float>(i));
    for (int i = 0; i < 20; ++i) ASSERT_FLOAT_EQ(movers[i]->position().y, 1);

    // Finished records are reused rather than added.
    for (int i = 0; i < 300; ++i) tween::MoveZ(movers[i], 1, 0.5f);
    // 300 new tweens fit into the 340 records released above, so the capacity must not change.
    EXPECT_EQ(tween::GetCapacity().tweens, grown.tweens);
}

}  // namespace
