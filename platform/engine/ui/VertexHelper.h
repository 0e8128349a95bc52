#pragma once
// The vertex list a UI graphic fills and mesh effects rework: vertices plus triangles by index.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/Reflection.h"

namespace eng {

/// A colour in four bytes, as UI vertices carry it.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    Color32(Color c);  // NOLINT: converts implicitly, as colours do everywhere in UI code
    operator Color() const { return Color::FromBytes(r, g, b, a); }
    static constexpr Color32 white() { return {255, 255, 255, 255}; }
    /// Each channel interpolated and truncated to a byte; t clamped to 0..1.
    static Color32 Lerp(Color32 x, Color32 y, float t);
    static Color32 LerpUnclamped(Color32 x, Color32 y, float t);
    constexpr bool operator==(const Color32&) const = default;
};

template <>
struct FieldCodec<Color32> {
    /// Whatever a Color field takes: [r, g, b(, a)] in 0..1 or "#RRGGBB(AA)".
    static void Load(Color32& c, const Json& j, LoadContext& ctx);
    static void Copy(const Color32& s, Color32& d, const CloneContext&) { d = s; }
};

struct UIVertex {
    Vector3 position;
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color = Color32::white();
    Vector2 uv0, uv1;
    /// A vertex at the origin, white, without texture coordinates.
    static UIVertex simpleVert() { return {}; }
};

class VertexHelper {
public:
    int currentVertCount() const { return int(verts_.size()); }
    int currentIndexCount() const { return int(indices_.size()); }
    void Clear() {
        verts_.clear();
        indices_.clear();
    }

    void AddVert(const UIVertex& v) { verts_.push_back(v); }
    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    void AddTriangle(int a, int b, int c);
    /// Four corners in order; triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(std::span<const UIVertex, 4> quad);
    void AddUIVertexStream(std::span<const UIVertex> verts, std::span<const int> indices);
    /// Three vertices per triangle, no sharing.
    void AddUIVertexTriangleStream(std::span<const UIVertex> stream);
    /// Every triangle's three vertices in order (the stream effects usually work on).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    /// Copies vertex i into `v`; out-of-range indices leave `v` alone.
    void PopulateUIVertex(UIVertex& v, int i) const;
    void SetUIVertex(const UIVertex& v, int i);

    const std::vector<UIVertex>& vertices() const { return verts_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    std::vector<UIVertex> verts_;
    std::vector<int> indices_;
};

}  // namespace eng
