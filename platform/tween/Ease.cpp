/*
 * Maps linear progress to eased progress with one closed formula per ease. It keeps no state and
 * does not clamp t.
 */
#include "tween/Ease.h"

#include <cmath>

namespace tween {
namespace {
constexpr float kHalfPi = 1.57079632679f;
constexpr float kPi = 3.14159265359f;
constexpr float kOvershoot = 1.70158f;
}  // namespace

float Evaluate(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * kPi));
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: {
            if (t < 0.5f) return 2.0f * t * t;
            // The second half mirrors the first: t = 0.75 gives u = 0.5 and a result of 0.875.
            float u = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * u * u;
        }
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        // Dips below 0 before rising: t = 0.5 gives about -0.088.
        case Ease::InBack: return t * t * ((kOvershoot + 1.0f) * t - kOvershoot);
        // InBack turned around, 1 - InBack(1 - t), so t = 0.5 gives about 1.088.
        case Ease::OutBack: {
            float u = t - 1.0f;
            return u * u * ((kOvershoot + 1.0f) * u + kOvershoot) + 1.0f;
        }
    }
    return t;
}

}  // namespace tween
