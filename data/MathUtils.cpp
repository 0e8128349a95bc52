/*
 * Computes each easing value directly from its arguments, with no state between calls. Most curves
 * first turn t into a fraction of d, shape it, then scale by c and shift by b. The duration d must
 * not be zero, and t is not clamped, so callers keep it within 0 to d.
 */
#include "data/MathUtils.h"

#include <cmath>

namespace RKGame {
namespace {
constexpr float kPi = 3.14159265358979f;
}

float MathUtils::linearTween(float t, float b, float c, float d) { return c * t / d + b; }

float MathUtils::easeInQuad(float t, float b, float c, float d) {
    t /= d;
    return c * t * t + b;
}
float MathUtils::easeOutQuad(float t, float b, float c, float d) {
    t /= d;
    return -c * t * (t - 2) + b;
}
// Dividing by half the duration makes t run from 0 to 2, with the halves meeting at 1. At the
// midpoint the second branch has t = 0 and gives c / 2 + b; at the end t = 1 gives c + b.
float MathUtils::easeInOutQuad(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}
float MathUtils::easeInCubic(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t + b;
}
// Shifting t to run from -1 to 0 mirrors the ease-in curve: halfway, t is -0.5 and the result is
// 0.875 * c + b.
float MathUtils::easeOutCubic(float t, float b, float c, float d) {
    t = t / d - 1;
    return c * (t * t * t + 1) + b;
}
float MathUtils::easeInOutCubic(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}
float MathUtils::easeInQuart(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t * t + b;
}
// An even power loses the sign of the shifted t, hence the negated c here where the cubic and
// quintic forms add 1.
float MathUtils::easeOutQuart(float t, float b, float c, float d) {
    t = t / d - 1;
    return -c * (t * t * t * t - 1) + b;
}
float MathUtils::easeInOutQuart(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t + b;
    t -= 2;
    return -c / 2 * (t * t * t * t - 2) + b;
}
float MathUtils::easeInQuint(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t * t * t + b;
}
float MathUtils::easeOutQuint(float t, float b, float c, float d) {
    t = t / d - 1;
    return c * (t * t * t * t * t + 1) + b;
}
float MathUtils::easeInOutQuint(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}
float MathUtils::easeInSine(float t, float b, float c, float d) { return -c * std::cos(t / d * (kPi / 2)) + c + b; }
float MathUtils::easeOutSine(float t, float b, float c, float d) { return c * std::sin(t / d * (kPi / 2)) + b; }
float MathUtils::easeInOutSine(float t, float b, float c, float d) { return -c / 2 * (std::cos(kPi * t / d) - 1) + b; }
float MathUtils::easeInExpo(float t, float b, float c, float d) { return c * std::pow(2.0f, 10 * (t / d - 1)) + b; }
float MathUtils::easeOutExpo(float t, float b, float c, float d) { return c * (-std::pow(2.0f, -10 * t / d) + 1) + b; }
// The ends are slightly off: t = 0 gives b + c / 2048 and t = d gives b + c - c / 2048. Set the
// final value directly where it must be exact.
float MathUtils::easeInOutExpo(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2.0f, 10 * (t - 1)) + b;
    t -= 1;
    return c / 2 * (-std::pow(2.0f, -10 * t) + 2) + b;
}
// Past t = d the root's argument turns negative and the result is NaN, so even a small overshoot
// matters here.
float MathUtils::easeInCirc(float t, float b, float c, float d) {
    t /= d;
    return -c * (std::sqrt(1 - t * t) - 1) + b;
}
float MathUtils::easeOutCirc(float t, float b, float c, float d) {
    t = t / d - 1;
    return c * std::sqrt(1 - t * t) + b;
}
float MathUtils::easeInOutCirc(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
    t -= 2;
    return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
}

// The sine and cosine terms both carry the lengths of a and b, which cancel in atan2, so only n
// needs unit length. With a along x, b along y and n along z the result is 90; swapping a and b
// gives -90.
float MathUtils::AngleSigned(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& n) {
    return std::atan2(eng::Vector3::Dot(n, eng::Vector3::Cross(a, b)), eng::Vector3::Dot(a, b)) * 57.29578f;
}

}  // namespace RKGame
