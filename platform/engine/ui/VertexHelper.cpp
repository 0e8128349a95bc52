/*
 * Gathers the vertices and triangle indices of a UI mesh and converts and blends the 8-bit colours
 * it uses. The methods that append whole pieces shift their indices by the vertex count from
 * before the append, so several pieces can share one mesh. A mesh can also be expanded to a flat
 * list with three vertices per triangle, and such a list can be appended again.
 */
#include "engine/ui/VertexHelper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace eng {
namespace {
// Rounds to the nearest byte after clamping: 0.5 becomes 127.5 and then 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
uint8_t Mix(uint8_t x, uint8_t y, float t) {
    const float v = float(x) + (float(y) - float(x)) * t;
    // The cast drops the fraction, so halfway from 0 to 255 is 127. The clamp is for an unclamped
    // t: going from 100 to 200 with t = 2 gives 300, stored as 255.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}
}  // namespace

Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
Color32 Color32::LerpUnclamped(Color32 x, Color32 y, float t) {
    return {Mix(x.r, y.r, t), Mix(x.g, y.g, t), Mix(x.b, y.b, t), Mix(x.a, y.a, t)};
}

void FieldCodec<Color32>::Load(Color32& c, const Json& j, LoadContext& ctx) {
    Color full = c;
    FieldCodec<Color>::Load(full, j, ctx);
    c = full;
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    verts_.push_back(v);
}

void VertexHelper::AddTriangle(int a, int b, int c) {
    const int n = currentVertCount();
    // Vertices have to be added before the triangles that use them; a triangle with a bad index is
    // logged and left out whole.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
        Debug::LogError("VertexHelper: triangle (" + std::to_string(a) + ", " + std::to_string(b) + ", " +
                        std::to_string(c) + ") names a vertex past the " + std::to_string(n) + " there are");
        return;
    }
    indices_.insert(indices_.end(), {a, b, c});
}

void VertexHelper::AddUIVertexQuad(std::span<const UIVertex, 4> quad) {
    const int start = currentVertCount();
    verts_.insert(verts_.end(), quad.begin(), quad.end());
    // Corners are expected in order around the quad, which is split along the diagonal from first
    // to third. With 4 vertices already present, the indices are 4, 5, 6 and 6, 7, 4.
    indices_.insert(indices_.end(), {start, start + 1, start + 2, start + 2, start + 3, start});
}

void VertexHelper::AddUIVertexStream(std::span<const UIVertex> verts, std::span<const int> indices) {
    const int start = currentVertCount();
    verts_.insert(verts_.end(), verts.begin(), verts.end());
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        AddTriangle(start + indices[i], start + indices[i + 1], start + indices[i + 2]);
}

void VertexHelper::AddUIVertexTriangleStream(std::span<const UIVertex> stream) {
    const int start = currentVertCount();
    // Leftover vertices that do not complete a triangle are dropped, so 8 become 6.
    const size_t whole = stream.size() - stream.size() % 3;
    verts_.insert(verts_.end(), stream.begin(), stream.begin() + whole);
    for (int i = 0; i < int(whole); ++i) indices_.push_back(start + i);
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    // Shared vertices are repeated: a quad of 4 vertices and 6 indices yields 6 entries.
    for (int i : indices_) stream.push_back(verts_[size_t(i)]);
}

void VertexHelper::PopulateUIVertex(UIVertex& v, int i) const {
    if (i >= 0 && i < currentVertCount()) v = verts_[size_t(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& v, int i) {
    if (i >= 0 && i < currentVertCount()) verts_[size_t(i)] = v;
}

}  // namespace eng
