#pragma once
// A tween keeps its start, end and current values as four floats; these move the value types in and out.
#include <algorithm>
#include <initializer_list>

#include "engine/Math.h"

namespace tween::packed {

inline void Copy(float* v, std::initializer_list<float> parts) { std::copy(parts.begin(), parts.end(), v); }

inline void Pack(float* v, float x) { v[0] = x; }
inline void Pack(float* v, eng::Vector2 x) { Copy(v, {x.x, x.y}); }
inline void Pack(float* v, eng::Vector3 x) { Copy(v, {x.x, x.y, x.z}); }
inline void Pack(float* v, eng::Color x) { Copy(v, {x.r, x.g, x.b, x.a}); }
inline void Pack(float* v, eng::Quaternion x) { Copy(v, {x.x, x.y, x.z, x.w}); }

inline void Unpack(const float* v, float& out) { out = v[0]; }
inline void Unpack(const float* v, eng::Vector2& out) { out = {v[0], v[1]}; }
inline void Unpack(const float* v, eng::Vector3& out) { out = {v[0], v[1], v[2]}; }
inline void Unpack(const float* v, eng::Color& out) { out = {v[0], v[1], v[2], v[3]}; }

}  // namespace tween::packed
