#pragma once
// Skeletal animations: named animations with durations, played on numbered tracks with queues,
// raising Start / Complete / Interrupt / End and the animations' own named events per track entry.
// Bones (quads, optionally showing a sprite) are posed from the animations' keyed timelines; a
// SkeletonMesh on the same object draws the pose on a canvas.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace eng {

template <class... A>
class CallbackList {
public:
    void operator+=(std::function<void(A...)> fn) { fns_.push_back(std::move(fn)); }
    void Clear() { fns_.clear(); }
    bool empty() const { return fns_.empty(); }
    /// A copy is walked, so a callback may add or clear callbacks.
    void Invoke(A... a) const {
        auto fns = fns_;
        for (auto& f : fns)
            if (f) f(a...);
    }

private:
    std::vector<std::function<void(A...)>> fns_;
};

class Sprite;

/// One bone in its set-up pose: a quad of width x height about its origin, placed in its parent.
struct SkeletonBone {
    std::string name;
    std::string parent;  ///< an earlier bone; empty for a root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float width = 0, height = 0;  ///< 0: not drawn
    Color color = Color::white();
    std::shared_ptr<Sprite> sprite;
    static void Reflect(StructReflector<SkeletonBone>& r);
};

struct SkeletonKey {
    float time = 0;
    float value = 0;
    static void Reflect(StructReflector<SkeletonKey>& r) {
        r.Field("time", &SkeletonKey::time).Field("value", &SkeletonKey::value);
    }
};

/// A bone's property over time: "rotate" and "x", "y" add to the set-up pose, "scale", "scaleX",
/// "scaleY" multiply it, "alpha" replaces the colour's alpha. Linear between keys.
struct SkeletonTimeline {
    std::string bone;
    std::string property;
    std::vector<SkeletonKey> keys;
    float Sample(float time) const;
    static void Reflect(StructReflector<SkeletonTimeline>& r) {
        r.Field("bone", &SkeletonTimeline::bone)
            .Field("property", &SkeletonTimeline::property)
            .Field("keys", &SkeletonTimeline::keys);
    }
};

/// A named moment of an animation, raised to listeners when the animation plays past it.
struct SkeletonEvent {
    std::string name;
    float time = 0;
    int intValue = 0;
    std::string stringValue;
    static void Reflect(StructReflector<SkeletonEvent>& r) {
        r.Field("name", &SkeletonEvent::name)
            .Field("time", &SkeletonEvent::time)
            .Field("int", &SkeletonEvent::intValue)
            .Field("string", &SkeletonEvent::stringValue);
    }
};

struct SkeletonAnimationClip {
    std::string name;
    float duration = 1;  ///< seconds
    std::vector<SkeletonTimeline> timelines;
    std::vector<SkeletonEvent> events;
    static void Reflect(StructReflector<SkeletonAnimationClip>& r) {
        r.Field("name", &SkeletonAnimationClip::name)
            .Field("duration", &SkeletonAnimationClip::duration)
            .Field("timelines", &SkeletonAnimationClip::timelines)
            .Field("events", &SkeletonAnimationClip::events);
    }
};

class SkeletonTrackEntry {
public:
    const std::string& animationName() const { return name_; }
    float animationEnd() const { return duration_; }  ///< the animation's duration
    int trackIndex() const { return track_; }
    /// Seconds played; keeps growing while the entry stays current, past the end of a clip that does not loop.
    float trackTime() const { return trackTime_; }
    bool IsComplete() const { return trackTime_ >= duration_; }

    bool loop = false;
    float timeScale = 1;
    /// While queued: seconds after the previous entry started. While current: seconds still to wait.
    float delay = 0;

    using Callback = CallbackList<SkeletonTrackEntry&>;
    using EventCallback = CallbackList<SkeletonTrackEntry&, const SkeletonEvent&>;
    Callback Start;       ///< at the first update that plays it
    Callback Interrupt;   ///< replaced by another entry
    Callback End;         ///< no longer current (replaced or cleared)
    Callback Complete;    ///< reached the end of the animation; once per loop
    EventCallback Event;  ///< the animation played past one of its events; once per loop

private:
    friend class SkeletonAnimationState;
    std::vector<SkeletonEvent> events_;
    std::string name_;
    float duration_ = 0;
    int track_ = 0;
    float trackTime_ = 0;
    bool started_ = false;
};
using TrackEntry = std::shared_ptr<SkeletonTrackEntry>;

class SkeletonAnimationState {
public:
    using Lookup = std::function<const SkeletonAnimationClip*(std::string_view)>;
    explicit SkeletonAnimationState(Lookup lookup) : lookup_(std::move(lookup)) {}

    /// Plays `name` on the track now, dropping what was queued; null (with an error) for an unknown name.
    TrackEntry SetAnimation(int track, std::string_view name, bool loop);
    /// Queues `name` after the track's last entry. A delay <= 0 counts from when that entry completes
    /// (its next loop end when it loops); on an empty track it plays after `delay`.
    TrackEntry AddAnimation(int track, std::string_view name, bool loop, float delay);
    TrackEntry GetCurrent(int track) const;
    size_t QueuedCount(int track) const;
    void ClearTrack(int track);
    void ClearTracks();
    int trackCount() const { return int(tracks_.size()); }

    void Update(float seconds);

    float timeScale = 1;
    SkeletonTrackEntry::Callback Start, Interrupt, End, Complete;  ///< for every entry
    SkeletonTrackEntry::EventCallback Event;                       ///< for every entry

private:
    struct Track {
        TrackEntry current;
        std::deque<TrackEntry> queue;
    };
    TrackEntry Make(int track, std::string_view name, bool loop);
    Track& At(int track);
    void Replace(int track, TrackEntry next, bool interrupted);
    /// Fires Complete for every end of the animation in (from, to]; false once the entry is not current.
    bool Completions(int track, const TrackEntry& e, float from, float to);
    /// Raises the events in (from, to] of the entry's animation; false once the entry is not current.
    bool Events(int track, const TrackEntry& e, float from, float to);
    void Fire(SkeletonTrackEntry::Callback SkeletonTrackEntry::*which, SkeletonTrackEntry::Callback& global,
              const TrackEntry& e);

    Lookup lookup_;
    std::vector<Track> tracks_;
};

/// The pose side: only what callers set; a host that draws would restore the bind pose here.
class SkeletonPose {
public:
    void SetToSetupPose() { ++setupPoseCount_; }
    void SetBonesToSetupPose() { ++setupPoseCount_; }
    void SetSlotsToSetupPose() { ++setupPoseCount_; }
    int setupPoseCount() const { return setupPoseCount_; }
    float scaleX = 1, scaleY = 1;
    std::string skin;

private:
    int setupPoseCount_ = 0;
};

/// A bone's place on the object: x' = a x + b y + tx, y' = c x + d y + ty, and its colour.
struct SkeletonBonePose {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Color color = Color::white();
    Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
};

class SkeletonAnimation : public Component {
    ENG_TYPE(SkeletonAnimation, Component)
public:
    static void Reflect(Reflector<SkeletonAnimation>& r);
    bool ReceivesUpdates() const override { return false; }

    SkeletonAnimation();
    SkeletonAnimationState& AnimationState() { return state_; }
    SkeletonPose& Skeleton() { return pose_; }
    const SkeletonAnimationClip* FindAnimation(std::string_view name) const;

    /// Track 0's animation name; setting it plays that animation with `loop`.
    std::string AnimationName() const;
    void set_AnimationName(std::string_view name);

    void Advance(float seconds);
    /// Each bone's place and colour now, in bone order: the set-up pose with the tracks' current
    /// animations applied, later tracks over earlier ones.
    std::vector<SkeletonBonePose> ComputePose() const;
    int FindBone(std::string_view name) const;

    std::string skeletonData;  ///< resources name of the skeleton, for a host that draws
    std::vector<SkeletonBone> bones;
    std::vector<SkeletonAnimationClip> animations;
    std::string animationName;  ///< played on track 0 when the object wakes
    bool loop = false;
    float timeScale = 1;
    bool unscaledTime = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    SkeletonAnimationState state_;
    SkeletonPose pose_;
};

/// The same on a canvas; it draws through a SkeletonMesh on its object, added when missing.
class SkeletonGraphic : public SkeletonAnimation {
    ENG_TYPE(SkeletonGraphic, SkeletonAnimation)
public:
    static void Reflect(Reflector<SkeletonGraphic>& r) { r.Field("color", &SkeletonGraphic::color); }
    void Awake() override;
    Color color = Color::white();
};

}  // namespace eng
