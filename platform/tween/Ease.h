#pragma once

namespace tween {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InBack,
    OutBack,
};

/// Eased progress for a linear progress t in 0..1 (the Back eases leave 0..1 on purpose).
float Evaluate(Ease ease, float t);

}  // namespace tween
