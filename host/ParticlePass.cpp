/*
 * Computes particles in closed form from an effect's settings and time, then turns them into
 * camera-facing quads. AddParticles takes the effect's state and the camera, calls ParticlesAt for
 * the particles alive now, and appends a MeshDraw for each visible one. Since nothing is carried
 * over between frames, a particle keeps its path only as long as its seed and index stay the same.
 */
#include "host/ParticlePass.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace host {

using eng::Vector3;

namespace {

/// A repeatable random number in [0, 1) for particle `i` of an effect.
float Random(uint32_t seed, uint32_t i, uint32_t channel) {
    // Each property reads a channel of its own, 0 to 5 below, so that they vary independently;
    // renumbering them changes every effect's look.
    uint32_t h = seed ^ (i * 0x9E3779B9u) ^ (channel * 0x85EBCA6Bu);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Keeps the upper 24 bits, which a float holds exactly, so the result cannot round up to 1.
    return float(h >> 8) / float(1u << 24);
}

}  // namespace

std::vector<Particle> ParticlesAt(const eng::ParticleSystem& ps, Vector3 origin, float time, uint32_t seed) {
    std::vector<Particle> out;
    const int n = std::clamp(ps.maxParticles, 0, 256);
    // The lower bounds keep the divisions by duration and lifetime away from zero.
    const float duration = std::max(0.01f, ps.duration);
    const float life = std::max(0.01f, ps.startLifetime);
    // A looping effect also shows what the previous cycle gave off that still lives.
    const int cycles = ps.loop ? 1 + int(std::ceil(life / duration)) : 1;
    for (int c = 0; c < cycles; ++c) {
        // Pass c looks at particles born c cycles ago: at time 0.5 of a 2 second cycle, pass 1
        // sees them at 2.5.
        const float t = time + float(c) * duration;
        for (int i = 0; i < n; ++i) {
            const uint32_t k = uint32_t(i);
            // Without a burst, births are spread over the first half of the cycle, one per equal
            // slot. With a duration of 2 and n of 4, particle 1 is born between 0.25 and 0.5.
            const float birth = ps.burst ? 0.0f : duration * 0.5f * (float(i) + Random(seed, k, 0)) / float(n);
            // A one-off effect's particles are gone when it ends.
            const float lifetime = ps.loop ? life : std::min(life, duration - birth);
            const float age = t - birth;
            if (age < 0 || age >= lifetime) continue;
            const float angle = Random(seed, k, 1) * 6.2831853f;
            // The square root spreads particles evenly over the disc; without it they would crowd
            // at the centre.
            const float radius = ps.shapeRadius * std::sqrt(Random(seed, k, 2));
            const Vector3 out2(std::cos(angle), 0, std::sin(angle));
            const float up = 0.6f + 0.8f * Random(seed, k, 3);
            const float speed = ps.startSpeed * (0.6f + 0.8f * Random(seed, k, 4));
            const Vector3 velocity = (out2 + Vector3(0, up, 0)) * speed;
            const float g = 9.81f * ps.gravityModifier;
            Particle p;
            p.position = origin + out2 * radius + velocity * age + Vector3(0, -0.5f * g * age * age, 0);
            const float f = age / lifetime;
            // Shrinks to half its starting size over its life.
            p.size = ps.startSize * (0.7f + 0.6f * Random(seed, k, 5)) * (1.0f - 0.5f * f);
            // Fades in during the first eighth of its life, then out with the square of its age:
            // 0.75 is left at half time.
            p.alpha = std::min(1.0f, f * 8.0f) * (1.0f - f * f);
            out.push_back(p);
        }
    }
    return out;
}

void AddParticles(const eng::ParticleSystemRenderer& renderer, eng::Color materialColor, const eng::Camera& camera,
                  std::vector<MeshDraw>& out) {
    const auto* ps = renderer.GetComponent<eng::ParticleSystem>();
    if (!ps || !ps->isPlaying() || ps->maxParticles <= 0) return;
    // The address gives each effect its own pattern, steady while the object lives. The shift
    // drops low bits that alignment tends to make equal.
    const auto seed = uint32_t(reinterpret_cast<uintptr_t>(ps) >> 4);
    // All particles start from the present position, so a moving effect carries along those
    // already in the air.
    const Vector3 origin = renderer.transform()->position();
    const eng::Quaternion facing = camera.transform()->rotation();
    const Vector3 eye = camera.transform()->position(), forward = camera.transform()->forward();
    const eng::Color tint = materialColor * ps->startColor;
    auto quad = eng::Mesh::Primitive(eng::PrimitiveType::Quad);
    for (const Particle& p : ParticlesAt(*ps, origin, ps->time(), seed)) {
        if (p.size <= 0 || p.alpha <= 0) continue;
        MeshDraw d;
        d.mesh = quad;
        d.model = eng::Matrix4x4::TRS(p.position, facing, Vector3(p.size, p.size, p.size));
        d.color = tint;
        d.color.a *= p.alpha;
        d.unlit = true;
        d.casts = false;
        d.soft = true;
        // Depth along the view direction, not the straight distance to the eye.
        d.distance = Vector3::Dot(p.position - eye, forward);
        out.push_back(std::move(d));
    }
}

}  // namespace host
