#pragma once
// Easing curves over (t elapsed, b start, c change, d duration), and signed angles.
#include "engine/Math.h"

namespace RKGame {

class MathUtils {
public:
    MathUtils() = default;
    static float linearTween(float t, float b, float c, float d);
    static float easeInQuad(float t, float b, float c, float d);
    static float easeOutQuad(float t, float b, float c, float d);
    static float easeInOutQuad(float t, float b, float c, float d);
    static float easeInCubic(float t, float b, float c, float d);
    static float easeOutCubic(float t, float b, float c, float d);
    static float easeInOutCubic(float t, float b, float c, float d);
    static float easeInQuart(float t, float b, float c, float d);
    static float easeOutQuart(float t, float b, float c, float d);
    static float easeInOutQuart(float t, float b, float c, float d);
    static float easeInQuint(float t, float b, float c, float d);
    static float easeOutQuint(float t, float b, float c, float d);
    static float easeInOutQuint(float t, float b, float c, float d);
    static float easeInSine(float t, float b, float c, float d);
    static float easeOutSine(float t, float b, float c, float d);
    static float easeInOutSine(float t, float b, float c, float d);
    /// No special case at the ends: easeInExpo(0) is b + c / 1024.
    static float easeInExpo(float t, float b, float c, float d);
    static float easeOutExpo(float t, float b, float c, float d);
    static float easeInOutExpo(float t, float b, float c, float d);
    static float easeInCirc(float t, float b, float c, float d);
    static float easeOutCirc(float t, float b, float c, float d);
    static float easeInOutCirc(float t, float b, float c, float d);
    /// Degrees from a to b, signed by the side of the normal n.
    static float AngleSigned(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& n);
};

}  // namespace RKGame
