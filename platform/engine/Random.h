#pragma once
// The engine's seedable random generator.
#include <cstdint>

#include "engine/Math.h"

namespace eng {

class Random {
public:
    static void InitState(uint32_t seed);
    /// An int in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// A float in [min, max], both ends included.
    static float Range(float min, float max);
    static float value();  ///< in [0, 1]
    static Vector3 onUnitSphere();
    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();
};

}  // namespace eng
