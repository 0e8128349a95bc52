#include "engine/EngineTypes.h"
#include "engine/animation/SkeletonAnimation.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/animation/AnimationWorld.h"

namespace eng {

void RegisterSkeletonTypes() {
    RegisterType<SkeletonAnimation>();
    RegisterType<SkeletonGraphic>();
}

// ---- the state ----

SkeletonAnimationState::Track& SkeletonAnimationState::At(int track) {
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
    auto e = std::make_shared<SkeletonTrackEntry>();
    e->name_ = clip->name;
    e->duration_ = clip->duration;
    e->track_ = track;
    e->loop = loop;
    return e;
}

void SkeletonAnimationState::Fire(SkeletonTrackEntry::Callback SkeletonTrackEntry::*which,
                                  SkeletonTrackEntry::Callback& global, const TrackEntry& e) {
    TrackEntry keep = e;  // a callback may drop the last other owner
    (keep.get()->*which).Invoke(*keep);
    global.Invoke(*keep);
}

void SkeletonAnimationState::Replace(int track, TrackEntry next, bool interrupted) {
    TrackEntry old = At(track).current;
    At(track).current = next;
    if (old) {
        if (interrupted) Fire(&SkeletonTrackEntry::Interrupt, Interrupt, old);
        Fire(&SkeletonTrackEntry::End, End, old);
    }
}

TrackEntry SkeletonAnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    TrackEntry e = Make(track, name, loop);
    if (!e) return nullptr;
    At(track).queue.clear();
    Replace(track, e, true);
    return e;
}

TrackEntry SkeletonAnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
    TrackEntry e = Make(track, name, loop);
    if (!e) return nullptr;
    Track& t = At(track);
    TrackEntry last = t.queue.empty() ? t.current : t.queue.back();
    if (!last) {
        e->delay = std::max(0.0f, delay);
        t.current = e;
        return e;
    }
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
    Replace(track, nullptr, false);
}

void SkeletonAnimationState::ClearTracks() {
    for (int i = 0; i < int(tracks_.size()); ++i) ClearTrack(i);
}

bool SkeletonAnimationState::Completions(int track, const TrackEntry& e, float from, float to) {
    const float d = e->duration_;
    if (to <= from) return true;
    if (d <= 0) {
        // An empty animation completes at once, once.
        if (from <= 0) Fire(&SkeletonTrackEntry::Complete, Complete, e);
        return GetCurrent(track) == e;
    }
    if (!e->loop) {
        if (from < d && to >= d) Fire(&SkeletonTrackEntry::Complete, Complete, e);
        return GetCurrent(track) == e;
    }
    for (double k = std::floor(from / d) + 1, n = 0; k * d <= to && n < 1000; ++k, ++n) {
        Fire(&SkeletonTrackEntry::Complete, Complete, e);
        if (GetCurrent(track) != e) return false;
    }
    return true;
}

void SkeletonAnimationState::Update(float seconds) {
    const float dt = seconds * timeScale;
    for (int i = 0; i < int(tracks_.size()); ++i) {
        TrackEntry cur = tracks_[i].current;
        if (!cur) continue;
        if (!cur->started_) {
            cur->started_ = true;
            Fire(&SkeletonTrackEntry::Start, Start, cur);
            if (GetCurrent(i) != cur) continue;
        }
        float delta = dt * cur->timeScale;
        if (cur->delay > 0) {
            cur->delay -= delta;
            if (cur->delay > 0) continue;
            delta = -cur->delay;
            cur->delay = 0;
        }
        const float last = cur->trackTime_;
        cur->trackTime_ += delta;
        if (!Completions(i, cur, last, cur->trackTime_)) continue;
        // Queued entries start once the current one has played for their delay; the rest of the step is theirs.
        while (GetCurrent(i) == cur && !tracks_[i].queue.empty()) {
            TrackEntry next = tracks_[i].queue.front();
            if (cur->trackTime_ < next->delay) break;
            const float over = cur->trackTime_ - next->delay;
            tracks_[i].queue.pop_front();
            const float scale = cur->timeScale != 0 ? next->timeScale / cur->timeScale : 0.0f;
            next->delay = 0;
            next->trackTime_ = over * scale;
            Replace(i, next, false);
            if (GetCurrent(i) != next) break;
            next->started_ = true;
            Fire(&SkeletonTrackEntry::Start, Start, next);
            if (GetCurrent(i) != next || !Completions(i, next, 0, next->trackTime_)) break;
            cur = next;
        }
    }
}

// ---- the component ----

SkeletonAnimation::SkeletonAnimation() : state_([this](std::string_view n) { return FindAnimation(n); }) {}

void SkeletonAnimation::Reflect(Reflector<SkeletonAnimation>& r) {
    r.Field("skeletonData", &SkeletonAnimation::skeletonData).Field("animations", &SkeletonAnimation::animations);
    r.Field("animationName", &SkeletonAnimation::animationName).Field("loop", &SkeletonAnimation::loop);
    r.Field("timeScale", &SkeletonAnimation::timeScale).Field("unscaledTime", &SkeletonAnimation::unscaledTime);
}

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
    if (name == AnimationName()) return;
    if (name.empty())
        state_.ClearTrack(0);
    else
        state_.SetAnimation(0, name, loop);
}

void SkeletonAnimation::Awake() {
    if (!animationName.empty()) state_.SetAnimation(0, animationName, loop);
}

void SkeletonAnimation::OnEnable() { Player::Get().Service<AnimationWorld>().Add(this); }

void SkeletonAnimation::OnDisable() {
    if (auto* w = AnimationWorld::Find()) w->Remove(this);
}

}  // namespace eng
