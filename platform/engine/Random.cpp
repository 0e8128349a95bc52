/*
 * Draws every value from one shared generator, so InitState fixes all later results and the order
 * of calls matters.
 */
#include "engine/Random.h"

#include <cmath>
#include <random>

namespace eng {
namespace {
std::mt19937& Gen() {
    static std::mt19937 gen(std::random_device{}());
    return gen;
}
}  // namespace

void Random::InitState(uint32_t seed) { Gen().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Gen());
}

float Random::value() { return static_cast<float>(Gen()() / static_cast<double>(std::mt19937::max())); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        float m = v.sqrMagnitude();
        // Points outside the ball are redrawn, since scaling cube corners inward would favour the
        // diagonals.
        if (m > 1e-6f && m <= 1.0f) return v / std::sqrt(m);
    }
}

// Volume grows with the radius cubed, hence the cube root: a draw of 0.125 gives radius 0.5.
Vector3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

Vector2 Random::insideUnitCircle() {
    float a = Range(0.0f, 2.0f * Mathf::PI), r = std::sqrt(value());
    return {std::cos(a) * r, std::sin(a) * r};
}

}  // namespace eng
