// Skeletal animations beyond timing: the animations' named events raised as they play (looping and
// queued), bones posed from keyed timelines through their parents, and the canvas mesh that draws
// the pose moving.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/animation/SkeletonAnimation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SkeletonMesh.h"
#include "support/Headless.h"

using namespace eng;

namespace {

class SkeletonPoseTest : public test::Headless {
protected:
    /// A lid on a box: "open" turns the lid 90 degrees over 1 s with a "pop" event at 0.5 s.
    SkeletonGraphic* Chest() {
        auto* canvas = GameObject::Create("Canvas", nullptr, *TypeOf<RectTransform>());
        canvas->AddComponent<Canvas>();
        auto* go = GameObject::Create("Chest", canvas->transform(), *TypeOf<RectTransform>());
        // Kept inactive while bones and clips are filled in, so the component becomes active with
        // its data complete.
        go->SetActive(false);
        auto* s = go->AddComponent<SkeletonGraphic>();
        // Offsets are relative to the parent: the lid sits 30 up from the root and the tip 100
        // along the lid, so the tip rests at (100, 30). The root and the lid have no size, which
        // the mesh test relies on.
        s->bones = {Bone("root", "", 0, 0, 0, 0), Bone("box", "root", 0, 0, 100, 60), Bone("lid", "root", 0, 30, 0, 0),
                    Bone("tip", "lid", 100, 0, 20, 20)};
        SkeletonAnimationClip open;
        open.name = "open";
        open.duration = 1;
        // Each key is a time and a value: the lid goes from 0 to 90 degrees and the box's alpha
        // from 1 to 0.5, both over one second.
        open.timelines = {{"lid", "rotate", {{0, 0}, {1, 90}}}, {"box", "alpha", {{0, 1}, {1, 0.5f}}}};
        // "done" lies exactly on the clip's end and "tick" below exactly on its start, the two
        // places where an event is easily lost or raised twice.
        open.events = {{"pop", 0.5f}, {"done", 1.0f}};
        SkeletonAnimationClip shake;
        shake.name = "shake";
        shake.duration = 0.4f;
        shake.events = {{"tick", 0.0f}, {"tock", 0.2f}};
        s->animations = {open, shake};
        go->SetActive(true);
        return s;
    }
    // The parent is given by name, and an empty name marks the root.
    static SkeletonBone Bone(std::string name, std::string parent, float x, float y, float w, float h) {
        SkeletonBone b;
        b.name = std::move(name);
        b.parent = std::move(parent);
        b.x = x;
        b.y = y;
        b.width = w;
        b.height = h;
        return b;
    }
};

TEST_F(SkeletonPoseTest, EventsAreRaisedAsTheAnimationPlaysPastThemOncePerLoop) {
    SkeletonGraphic* s = Chest();
    std::vector<std::string> heard;
    // This handler hears the events of every entry, while the one added to shake below hears only
    // that entry's.
    s->AnimationState().Event +=
        [&](SkeletonTrackEntry& e, const SkeletonEvent& ev) { heard.push_back(e.animationName() + ":" + ev.name); };
    TrackEntry shake = s->AnimationState().SetAnimation(0, "shake", true);
    int own = 0;
    shake->Event += [&](SkeletonTrackEntry&, const SkeletonEvent&) { ++own; };
    s->AnimationState().AddAnimation(0, "open", false, 0.9f);
    // 0.9 s of shake (two whole loops and a quarter), then open from its start.
    for (int i = 0; i < 15; ++i) RunFrames(1, 0.1f);
    // Ticks fall at 0, 0.4 and 0.8 s and tocks at 0.2 and 0.6 s, five in all before open takes
    // over at 0.9 s. By 1.5 s open has played 0.6 s, past "pop" but short of "done".
    EXPECT_EQ(heard, (std::vector<std::string>{"shake:tick", "shake:tock", "shake:tick", "shake:tock", "shake:tick",
                                               "open:pop"}));
    EXPECT_EQ(own, 5);
    // Brings open to 1.2 s, past its end at 1 s.
    RunFrames(6, 0.1f);
    EXPECT_EQ(heard.back(), "open:done");
    RunFrames(10, 0.1f);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "open:done"), 1) << "a finished animation raises nothing more";
}

TEST_F(SkeletonPoseTest, BonesFollowTheirTimelinesThroughTheirParents) {
    SkeletonGraphic* s = Chest();
    // The pose is computed anew on each call, so a reading reflects the frames just run.
    auto at = [&](const char* bone) {
        const auto pose = s->ComputePose();
        return pose[s->FindBone(bone)];
    };
    EXPECT_NEAR(at("tip").Apply({0, 0}).x, 100, 1e-3f);
    EXPECT_NEAR(at("tip").Apply({0, 0}).y, 30, 1e-3f);
    s->AnimationState().SetAnimation(0, "open", false);
    RunFrames(5, 0.1f);
    // Halfway: the lid has turned 45 degrees and carries its tip along.
    EXPECT_NEAR(at("tip").Apply({0, 0}).x, 100 * std::cos(3.14159265f / 4), 0.5f);
    EXPECT_NEAR(at("tip").Apply({0, 0}).y, 30 + 100 * std::sin(3.14159265f / 4), 0.5f);
    EXPECT_NEAR(at("box").color.a, 0.75f, 0.01f);
    // At 1.5 s the clip is over, and at 90 degrees the tip stands straight above the lid's pivot.
    RunFrames(10, 0.1f);
    EXPECT_NEAR(at("tip").Apply({0, 0}).x, 0, 0.5f) << "held at its last key";
    // Cleared tracks give the set-up pose back.
    s->AnimationState().ClearTracks();
    EXPECT_NEAR(at("tip").Apply({0, 0}).x, 100, 1e-3f);
}

TEST_F(SkeletonPoseTest, TheMeshDrawsEachSizedBoneAndMovesWithTheAnimation) {
    SkeletonGraphic* s = Chest();
    // Chest never adds a mesh, so finding one shows the skeleton added it.
    auto* mesh = s->GetComponent<SkeletonMesh>();
    ASSERT_NE(mesh, nullptr) << "a skeleton on a canvas brings its mesh";
    const VertexHelper& still = mesh->GetModifiedMesh();
    EXPECT_EQ(still.currentVertCount(), 8) << "the box and the tip; the root and the lid have no size";
    // Four vertices per sized bone, so index 4 is the tip's first corner; the box's own corners
    // would not move. The position is copied because the mesh is fetched again below.
    const Vector3 before = still.vertices()[4].position;
    s->AnimationState().SetAnimation(0, "open", false);
    // At 0.3 s the lid has turned 27 degrees, which carries the tip about 47 units, well over the
    // limit of 5.
    RunFrames(3, 0.1f);
    const Vector3 after = mesh->GetModifiedMesh().vertices()[4].position;
    EXPECT_GT((after - before).magnitude(), 5.0f);
}

}  // namespace
