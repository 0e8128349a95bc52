#pragma once
// A particle effect's timeline, as data: whether it plays and how far in. No particles are simulated;
// a host that draws reads the state.
#include "engine/Component.h"

namespace eng {

class ParticleSystem : public Component {
    ENG_TYPE(ParticleSystem, Component)
    static void Reflect(Reflector<ParticleSystem>& r);

    float duration = 5;  ///< seconds of one cycle
    bool loop = true;
    bool playOnAwake = true;  ///< plays whenever its object becomes active
    float startDelay = 0;
    float simulationSpeed = 1;
    bool useUnscaledTime = false;

    /// Starts (or resumes when paused) this system and, by default, those on active objects below it.
    void Play(bool withChildren = true);
    /// Stops playing; the time goes back to the start.
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    /// Drops the live particles; the timeline is untouched.
    void Clear(bool withChildren = true);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const { return isPlaying() && delayLeft_ <= 0; }
    /// Seconds into the current cycle.
    float time() const { return time_; }
    void set_time(float t) { time_ = t; }
    int clearCount() const { return clears_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    template <class Fn>
    void ForTree(bool withChildren, Fn&& fn);
    bool playing_ = false, paused_ = false;
    float time_ = 0, delayLeft_ = 0;
    int clears_ = 0;
};

}  // namespace eng
