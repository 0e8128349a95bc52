#pragma once
// Geometry for a host that draws: vertices, triangles and bounds. Built-in primitives are made on
// first use and shared; ".mesh" JSON files in the resources load as Mesh assets:
//   {"vertices": [[0,0,0], [0,1,0], [1,0,0]], "triangles": [0, 1, 2], "colors": [...], "normals": [...], "uv": [...]}
#include <memory>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/physics/Collider.h"
#include "engine/render/NamedEnum.h"

namespace eng {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };
inline constexpr std::array<const char*, 6> kPrimitiveTypeNames{"Sphere", "Capsule", "Cylinder",
                                                                "Cube",   "Plane",   "Quad"};
template <>
struct FieldCodec<PrimitiveType> : NamedEnumCodec<PrimitiveType, kPrimitiveTypeNames> {};

class Mesh : public Asset {
public:
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;   ///< empty: white
    std::vector<int> triangles;  ///< three indices each, clockwise seen from the front

    int vertexCount() const { return int(vertices.size()); }
    /// Local-space box around the vertices, as of the last RecalculateBounds.
    const Bounds& bounds() const { return bounds_; }
    void set_bounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    void Clear();

    /// The shared built-in mesh: unit cube and quad, radius-0.5 sphere, 2-high capsule and cylinder,
    /// 10x10 plane on XZ.
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);
    /// Null (after an error naming `source`) when the text is not a usable mesh.
    static std::shared_ptr<Mesh> Parse(std::string_view text, const std::string& source);

private:
    Bounds bounds_;
};

/// A mesh field: a resources name, or a primitive's name ("Cube") for the built-in one.
template <>
struct FieldCodec<std::shared_ptr<const Mesh>> {
    static void Load(std::shared_ptr<const Mesh>& m, const Json& j, LoadContext& ctx);
    static void Copy(const std::shared_ptr<const Mesh>& s, std::shared_ptr<const Mesh>& d, const CloneContext&) {
        d = s;
    }
};

}  // namespace eng
