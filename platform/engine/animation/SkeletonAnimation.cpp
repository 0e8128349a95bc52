/*
 * Plays named clips on numbered tracks and turns the result into one transform and colour per
 * bone. The component passes scaled time to its SkeletonAnimationState, which moves each track's
 * current entry forward, raises its events and completions, and then hands over to queued entries.
 * Posing is a separate, read-only step: it takes the current entries' times, finds their clips
 * again by name and samples the timelines over the set-up bones. Listeners run in the middle of an
 * update and may change tracks, so the update checks that an entry is still current after each
 * round of callbacks. The tracks are shared by playback and posing, and a bone's parent must come
 * before it in the list.
 */
#include "engine/EngineTypes.h"
#include "engine/animation/SkeletonAnimation.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/animation/AnimationWorld.h"
#include "engine/ui/SkeletonMesh.h"
#include "engine/ui/Sprite.h"

namespace eng {

void RegisterSkeletonTypes() {
    RegisterType<SkeletonAnimation>();
    RegisterType<SkeletonGraphic>();
    RegisterType<SkeletonMesh>();
}

void SkeletonBone::Reflect(StructReflector<SkeletonBone>& r) {
    r.Field("name", &SkeletonBone::name).Field("parent", &SkeletonBone::parent);
    r.Field("x", &SkeletonBone::x).Field("y", &SkeletonBone::y).Field("rotation", &SkeletonBone::rotation);
    r.Field("scaleX", &SkeletonBone::scaleX).Field("scaleY", &SkeletonBone::scaleY);
    r.Field("width", &SkeletonBone::width).Field("height", &SkeletonBone::height);
    r.Field("color", &SkeletonBone::color).Field("sprite", &SkeletonBone::sprite);
}

// Scans for the first pair of keys that encloses the time, so keys must be in ascending order.
// With keys (0, 10) and (2, 30), time 0.5 gives t = 0.25 and the value 15. Two keys at the same
// time make a jump: that time itself still gives the earlier key's value, and later times start
// from the second. No keys give 0, which is neutral for "rotate", "x" and "y" but makes a scale or
// alpha zero.
float SkeletonTimeline::Sample(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const SkeletonKey& k0 = keys[i - 1];
        const SkeletonKey& k1 = keys[i];
        if (time <= k1.time) {
            const float span = k1.time - k0.time;
            const float t = span > 0 ? (time - k0.time) / span : 1.0f;
            return k0.value + (k1.value - k0.value) * t;
        }
    }
    return keys.back().value;
}

// ---- the state ----

SkeletonAnimationState::Track& SkeletonAnimationState::At(int track) {
    // Growing the vector moves the tracks, so a Track reference must not be kept across a
    // callback, which may use a higher track. The index must not be negative; Make rejects that
    // before its callers get here.
    if (track >= int(tracks_.size())) tracks_.resize(track + 1);
    return tracks_[track];
}

TrackEntry SkeletonAnimationState::Make(int track, std::string_view name, bool loop) {
    if (track < 0) {
        Debug::LogError("skeleton animation: track index " + std::to_string(track) + " is negative");
        return nullptr;
    }
    const SkeletonAnimationClip* clip = lookup_ ? lookup_(name) : nullptr;
    if (!clip) {
        Debug::LogError("skeleton animation: no animation named '" + std::string(name) + "'");
        return nullptr;
    }
    // The entry copies the clip's name, duration and events instead of keeping the pointer, so
    // playback does not depend on the clip staying at the same address.
    auto e = std::make_shared<SkeletonTrackEntry>();
    e->name_ = clip->name;
    e->duration_ = clip->duration;
    e->track_ = track;
    e->loop = loop;
    e->events_ = clip->events;
    return e;
}

// The entry's own listeners run before the state-wide ones, and `which` selects the list on the
// entry.
void SkeletonAnimationState::Fire(SkeletonTrackEntry::Callback SkeletonTrackEntry::*which,
                                  SkeletonTrackEntry::Callback& global, const TrackEntry& e) {
    TrackEntry keep = e;  // a callback may drop the last other owner
    (keep.get()->*which).Invoke(*keep);
    global.Invoke(*keep);
}

void SkeletonAnimationState::Replace(int track, TrackEntry next, bool interrupted) {
    TrackEntry old = At(track).current;
    // The new entry is installed before listeners run, so they see it as current, and a
    // SetAnimation call made by one of them is not overwritten afterwards.
    At(track).current = next;
    if (old) {
        if (interrupted) Fire(&SkeletonTrackEntry::Interrupt, Interrupt, old);
        Fire(&SkeletonTrackEntry::End, End, old);
    }
}

TrackEntry SkeletonAnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    TrackEntry e = Make(track, name, loop);
    if (!e) return nullptr;
    // Cleared before Replace, so that anything an Interrupt or End listener queues is kept. A
    // failed lookup has already returned, leaving the track as it was.
    At(track).queue.clear();
    Replace(track, e, true);
    return e;
}

TrackEntry SkeletonAnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
    TrackEntry e = Make(track, name, loop);
    if (!e) return nullptr;
    Track& t = At(track);
    TrackEntry last = t.queue.empty() ? t.current : t.queue.back();
    // Nothing is playing, so there is nothing to end: the entry becomes current directly and
    // Update counts its delay down.
    if (!last) {
        e->delay = std::max(0.0f, delay);
        t.current = e;
        return e;
    }
    // The delay is measured on the previous entry's track time. If that is a current loop of 2
    // seconds at time 5, d becomes 2 * (1 + 2) = 6, so a delay of -0.5 starts the new entry at
    // 5.5, just before the loop ends. A loop that is still queued counts only its first pass.
    if (delay <= 0) {
        // When the previous entry completes: its next loop end if it loops and already plays.
        float d = last->duration_;
        if (last->loop && d > 0 && last == t.current) d *= 1 + std::floor(last->trackTime_ / d);
        delay += d;
    }
    e->delay = delay;
    t.queue.push_back(e);
    return e;
}

TrackEntry SkeletonAnimationState::GetCurrent(int track) const {
    return track >= 0 && track < int(tracks_.size()) ? tracks_[track].current : nullptr;
}

size_t SkeletonAnimationState::QueuedCount(int track) const {
    return track >= 0 && track < int(tracks_.size()) ? tracks_[track].queue.size() : 0;
}

void SkeletonAnimationState::ClearTrack(int track) {
    if (track < 0 || track >= int(tracks_.size())) return;
    tracks_[track].queue.clear();
    // Clearing raises End without Interrupt, and nothing at all when the track was already empty.
    Replace(track, nullptr, false);
}

void SkeletonAnimationState::ClearTracks() {
    for (int i = 0; i < int(tracks_.size()); ++i) ClearTrack(i);
}

bool SkeletonAnimationState::Completions(int track, const TrackEntry& e, float from, float to) {
    const float d = e->duration_;
    if (to <= from) return true;
    // With no length to cross, the first forward step from time 0 stands for the end.
    if (d <= 0) {
        // An empty animation completes at once, once.
        if (from <= 0) Fire(&SkeletonTrackEntry::Complete, Complete, e);
        return GetCurrent(track) == e;
    }
    if (!e->loop) {
        if (from < d && to >= d) Fire(&SkeletonTrackEntry::Complete, Complete, e);
        return GetCurrent(track) == e;
    }
    // Starts at the first multiple of the duration strictly after `from`, so an end reached
    // exactly by the last step is not reported twice. With d = 2, going from 1.5 to 6 fires at 2,
    // 4 and 6. The count of 1000 bounds the work when a step is huge compared with the duration.
    for (double k = std::floor(from / d) + 1, n = 0; k * d <= to && n < 1000; ++k, ++n) {
        Fire(&SkeletonTrackEntry::Complete, Complete, e);
        if (GetCurrent(track) != e) return false;
    }
    return true;
}

bool SkeletonAnimationState::Events(int track, const TrackEntry& e, float from, float to) {
    if (e->events_.empty() || to <= from) return true;
    const float d = e->duration_;
    // Both listener lists hear the event even if the first one replaces the entry; only then does
    // the result stop the remaining events.
    auto raise = [&](const SkeletonEvent& ev) {
        TrackEntry keep = e;
        keep->Event.Invoke(*keep, ev);
        Event.Invoke(*keep, ev);
        return GetCurrent(track) == keep;
    };
    // A window of one pass through the animation, in its own time.
    auto window = [&](float a, float b, bool first) {
        // Events are raised in list order, not sorted by time. The start is normally excluded
        // because the previous step covered it; `first` includes it so that an event at time 0 is
        // not lost.
        for (const SkeletonEvent& ev : e->events_)
            if ((ev.time > a || (first && ev.time >= a)) && ev.time <= b && !raise(ev)) return false;
        return true;
    };
    if (!e->loop || d <= 0) return window(from, std::min(to, std::max(d, 0.0f)), from <= 0);
    // Splits the step into passes. With d = 2, going from 1.5 to 4.5 gives the windows 1.5 to 2, 0
    // to 2 and 0 to 0.5, the last two including their start.
    const double k0 = std::floor(from / d), k1 = std::floor(to / d);
    for (double k = k0, n = 0; k <= k1 && n < 1000; ++k, ++n) {
        const float a = k == k0 ? from - float(k * d) : 0.0f;
        const float b = k == k1 ? to - float(k * d) : d;
        if (!window(a, b, k != k0 || from <= 0)) return false;
    }
    return true;
}

void SkeletonAnimationState::Update(float seconds) {
    const float dt = seconds * timeScale;
    // The size is read again on each round and tracks are reached by index, because listeners may
    // add tracks.
    for (int i = 0; i < int(tracks_.size()); ++i) {
        TrackEntry cur = tracks_[i].current;
        if (!cur) continue;
        if (!cur->started_) {
            cur->started_ = true;
            Fire(&SkeletonTrackEntry::Start, Start, cur);
            if (GetCurrent(i) != cur) continue;
        }
        float delta = dt * cur->timeScale;
        // Only the time left after the wait is played: a delay of 0.25 and a step of 0.4 leave
        // 0.15.
        if (cur->delay > 0) {
            cur->delay -= delta;
            if (cur->delay > 0) continue;
            delta = -cur->delay;
            cur->delay = 0;
        }
        const float last = cur->trackTime_;
        cur->trackTime_ += delta;
        // Events go first, so an event at the very end of a clip is heard before Complete.
        if (!Events(i, cur, last, cur->trackTime_)) continue;
        if (!Completions(i, cur, last, cur->trackTime_)) continue;
        // Queued entries start once the current one has played for their delay; the rest of the step is theirs.
        while (GetCurrent(i) == cur && !tracks_[i].queue.empty()) {
            TrackEntry next = tracks_[i].queue.front();
            if (cur->trackTime_ < next->delay) break;
            const float over = cur->trackTime_ - next->delay;
            // Removed before Replace runs listeners, since they may clear or refill the queue.
            tracks_[i].queue.pop_front();
            // The surplus is in the old entry's time and is converted to the new one's: 0.3 at
            // scale 2 becomes 0.15 at scale 1. A scale of zero cannot be divided by, so the new
            // entry then starts at 0.
            const float scale = cur->timeScale != 0 ? next->timeScale / cur->timeScale : 0.0f;
            // Once current, the delay would mean time still to wait, so it is reset.
            next->delay = 0;
            next->trackTime_ = over * scale;
            Replace(i, next, false);
            if (GetCurrent(i) != next) break;
            next->started_ = true;
            Fire(&SkeletonTrackEntry::Start, Start, next);
            if (GetCurrent(i) != next || !Events(i, next, 0, next->trackTime_) ||
                !Completions(i, next, 0, next->trackTime_))
                break;
            // Carrying on with the new entry lets one long step run through several short queued
            // ones.
            cur = next;
        }
    }
}

// ---- the component ----

SkeletonAnimation::SkeletonAnimation() : state_([this](std::string_view n) { return FindAnimation(n); }) {}

void SkeletonAnimation::Reflect(Reflector<SkeletonAnimation>& r) {
    r.Field("skeletonData", &SkeletonAnimation::skeletonData).Field("animations", &SkeletonAnimation::animations);
    r.Field("bones", &SkeletonAnimation::bones);
    r.Field("animationName", &SkeletonAnimation::animationName).Field("loop", &SkeletonAnimation::loop);
    r.Field("timeScale", &SkeletonAnimation::timeScale).Field("unscaledTime", &SkeletonAnimation::unscaledTime);
}

// The first clip with the name wins. The pointer leads into `animations` and is valid only until
// that list changes.
const SkeletonAnimationClip* SkeletonAnimation::FindAnimation(std::string_view name) const {
    for (auto& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

std::string SkeletonAnimation::AnimationName() const {
    TrackEntry e = state_.GetCurrent(0);
    return e ? e->animationName() : std::string();
}

void SkeletonAnimation::set_AnimationName(std::string_view name) {
    // Assigning the name already on track 0 does not restart it, even when it has finished.
    if (name == AnimationName()) return;
    if (name.empty())
        state_.ClearTrack(0);
    else
        state_.SetAnimation(0, name, loop);
}

void SkeletonAnimation::Advance(float seconds) {
    // Three scales multiply: this one, the state's and the entry's. A step of 0.1 with scales 0.5,
    // 2 and 3 plays 0.3 seconds.
    state_.Update(seconds * timeScale);
    if (auto* mesh = GetComponent<SkeletonMesh>()) mesh->SetVerticesDirty();
}

int SkeletonAnimation::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int(i);
    return -1;
}

std::vector<SkeletonBonePose> SkeletonAnimation::ComputePose() const {
    struct Local {
        float x, y, rotation, scaleX, scaleY, alpha;
    };
    std::vector<Local> local;
    local.reserve(bones.size());
    // Starts from the set-up pose, so properties that no timeline drives keep their set-up values.
    for (const SkeletonBone& b : bones) local.push_back({b.x, b.y, b.rotation, b.scaleX, b.scaleY, b.color.a});
    for (int t = 0; t < state_.trackCount(); ++t) {
        TrackEntry e = state_.GetCurrent(t);
        const SkeletonAnimationClip* clip = e ? FindAnimation(e->animationName()) : nullptr;
        if (!clip || e->delay > 0) continue;
        float time = e->trackTime();
        // A loop wraps, so time 5 in a 2-second clip samples at 1; otherwise the last frame is
        // held.
        if (clip->duration > 0) time = e->loop ? std::fmod(time, clip->duration) : std::min(time, clip->duration);
        for (const SkeletonTimeline& line : clip->timelines) {
            const int i = FindBone(line.bone);
            if (i < 0) continue;
            const SkeletonBone& b = bones[i];
            const float v = line.Sample(time);
            Local& l = local[i];
            // Each value is built from the set-up bone, not from the result so far, so a later
            // track replaces an earlier one instead of adding to it. With a set-up rotation of 10,
            // tracks giving 20 and then 5 end at 15.
            if (line.property == "rotate")
                l.rotation = b.rotation + v;
            else if (line.property == "x")
                l.x = b.x + v;
            else if (line.property == "y")
                l.y = b.y + v;
            else if (line.property == "scale")
                l.scaleX = b.scaleX * v, l.scaleY = b.scaleY * v;
            else if (line.property == "scaleX")
                l.scaleX = b.scaleX * v;
            else if (line.property == "scaleY")
                l.scaleY = b.scaleY * v;
            else if (line.property == "alpha")
                l.alpha = v;
        }
    }
    std::vector<SkeletonBonePose> out(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Local& l = local[i];
        const float r = l.rotation * 3.14159265f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        SkeletonBonePose p;
        // Scale applies before rotation: at 90 degrees with scaleX 2, the bone's x axis becomes
        // (0, 2) in its parent.
        p.a = cs * l.scaleX;
        p.b = -sn * l.scaleY;
        p.c = sn * l.scaleX;
        p.d = cs * l.scaleY;
        p.tx = l.x;
        p.ty = l.y;
        p.color = bones[i].color;
        p.color.a = l.alpha;
        // A parent listed before the bone places it; any other parent name leaves it a root.
        int parent = -1;
        // Looking only at earlier bones means the parent's transform in `out` is already final. If
        // names repeat, the nearest earlier bone is used.
        for (size_t j = 0; j < i && !bones[i].parent.empty(); ++j)
            if (bones[j].name == bones[i].parent) parent = int(j);
        if (parent >= 0) {
            const SkeletonBonePose& q = out[parent];
            // The products need the unmodified local values, so they go into a copy. The parent's
            // rotation and scale also act on the child's offset. Alpha is inherited, 0.5 under 0.5
            // giving 0.25, while the other colour channels stay the bone's own.
            SkeletonBonePose w = p;
            w.a = q.a * p.a + q.b * p.c;
            w.b = q.a * p.b + q.b * p.d;
            w.c = q.c * p.a + q.d * p.c;
            w.d = q.c * p.b + q.d * p.d;
            w.tx = q.a * p.tx + q.b * p.ty + q.tx;
            w.ty = q.c * p.tx + q.d * p.ty + q.ty;
            w.color.a = p.color.a * q.color.a;
            p = w;
        }
        out[i] = p;
    }
    return out;
}

void SkeletonAnimation::Awake() {
    if (!animationName.empty()) state_.SetAnimation(0, animationName, loop);
}

void SkeletonGraphic::Awake() {
    SkeletonAnimation::Awake();
    // An existing mesh is kept, so one set up on the object beforehand is not duplicated.
    if (!GetComponent<SkeletonMesh>()) gameObject()->AddComponent<SkeletonMesh>();
}

void SkeletonAnimation::OnEnable() { Player::Get().Service<AnimationWorld>().Add(this); }

void SkeletonAnimation::OnDisable() {
    // Find can give null, in which case there is no world to leave.
    if (auto* w = AnimationWorld::Find()) w->Remove(this);
}

}  // namespace eng
