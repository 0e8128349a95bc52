#pragma once
// Where text sits in its box; shared by world labels and interface text.
#include <array>

#include "engine/render/NamedEnum.h"

namespace eng {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
inline constexpr std::array<const char*, 9> kTextAnchorNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                             "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                             "LowerLeft",  "LowerCenter",  "LowerRight"};
template <>
struct FieldCodec<TextAnchor> : NamedEnumCodec<TextAnchor, kTextAnchorNames> {};

}  // namespace eng
