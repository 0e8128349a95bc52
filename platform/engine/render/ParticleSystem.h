#pragma once
// A particle effect's timeline, as data: whether it plays and how far in, and what a host that draws
// makes of it (how many particles a cycle gives off, how they fly, their size and colour). No
// particles are simulated here; a host derives them from the state.
#include "engine/Component.h"
#include "engine/Math.h"

namespace eng {

class ParticleSystem : public Component {
    ENG_TYPE(ParticleSystem, Component)
public:
    static void Reflect(Reflector<ParticleSystem>& r);

    float duration = 5;  ///< seconds of one cycle
    bool loop = true;
    bool playOnAwake = true;  ///< plays whenever its object becomes active
    float startDelay = 0;
    float simulationSpeed = 1;
    bool useUnscaledTime = false;

    // The defaults make a low puff of dust.
    int maxParticles = 8;  ///< given off over the first half of each cycle (all at once with burst)
    bool burst = false;
    float startLifetime = 0.6f;         ///< seconds a particle lives
    float startSpeed = 0.8f;            ///< units a second, outwards and upwards
    float startSize = 0.3f;             ///< world units across
    float gravityModifier = 0.15f;      ///< times 9.81 downwards; negative rises
    float shapeRadius = 0.25f;          ///< particles are born within this distance of the object
    Color startColor = Color::white();  ///< times the renderer's material colour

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
