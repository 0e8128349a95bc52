/*
 * Keeps a particle effect's clock and applies play, pause, stop and clear to one system or to the
 * systems below it too. playing_ and paused_ hold the state, and paused_ is set only while
 * playing_ is. Update first uses up delayLeft_, then moves time_ through the cycle. Enabling and
 * disabling act on this system alone.
 */
#include "engine/EngineTypes.h"
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Player.h"

namespace eng {

void RegisterParticleTypes() { RegisterType<ParticleSystem>(); }

void ParticleSystem::Reflect(Reflector<ParticleSystem>& r) {
    r.Field("duration", &ParticleSystem::duration).Field("loop", &ParticleSystem::loop);
    r.Field("playOnAwake", &ParticleSystem::playOnAwake).Field("startDelay", &ParticleSystem::startDelay);
    r.Field("simulationSpeed", &ParticleSystem::simulationSpeed);
    r.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    r.Field("maxParticles", &ParticleSystem::maxParticles).Field("burst", &ParticleSystem::burst);
    r.Field("startLifetime", &ParticleSystem::startLifetime).Field("startSpeed", &ParticleSystem::startSpeed);
    r.Field("startSize", &ParticleSystem::startSize).Field("gravityModifier", &ParticleSystem::gravityModifier);
    r.Field("shapeRadius", &ParticleSystem::shapeRadius).Field("startColor", &ParticleSystem::startColor);
}

template <class Fn>
void ParticleSystem::ForTree(bool withChildren, Fn&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    // This system is handled even when its own object is inactive; the others only when active in
    // the hierarchy.
    for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(true))
        if (p == this || p->gameObject()->activeInHierarchy()) fn(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        // Resuming keeps time_ and delayLeft_, so a system paused during its start delay waits out
        // only the rest.
        if (p.paused_) {
            p.paused_ = false;
            return;
        }
        if (p.playing_) return;
        p.playing_ = true;
        p.time_ = 0;
        p.delayLeft_ = p.startDelay;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        p.playing_ = p.paused_ = false;
        p.time_ = 0;
        p.delayLeft_ = 0;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (p.playing_) p.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) { ++p.clears_; });
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() { Stop(false); }

void ParticleSystem::Update() {
    if (!isPlaying()) return;
    float dt = (useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * simulationSpeed;
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // The part of the step beyond the delay counts towards the cycle: with 0.01 s left and a
        // step of 0.03, time_ advances by 0.02.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    time_ += dt;
    if (time_ < duration) return;
    if (loop && duration > 0) {
        // Keeps the overshoot, so a 5 s cycle reaching 5.02 goes on from 0.02; the start delay is
        // not repeated.
        time_ = std::fmod(time_, duration);
    } else {
        playing_ = false;
        time_ = 0;
    }
}

}  // namespace eng
