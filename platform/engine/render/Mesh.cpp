/*
 * Builds the primitive meshes, parses mesh files and resolves mesh names in fields. Primitives go
 * through Builder, which appends vertices and turns each triangle to match its normals; they are
 * then shared as const objects. Parse reads the arrays of a JSON object and drops those that don't
 * fit the vertex count, so a damaged file can still give a partial mesh. The field codec tries the
 * primitive names first and then asks the load context for an asset.
 */
#include "engine/EngineTypes.h"
#include "engine/render/Mesh.h"

#include <cmath>
#include <limits>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/DataFile.h"

namespace eng {

// The bounds don't follow edits to the vertices, so this has to run again after a change.
void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vector3 lo = vertices[0], hi = vertices[0];
    for (auto& v : vertices)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
    // Stored as centre and half size: corners at -0.5 and 0.5 give centre 0 and half size 0.5.
    bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    bounds_ = {};
}

namespace {

// Appends to a mesh it only refers to, so the mesh must outlive it. Vertices go in before the
// triangles that use them, because Triangle reads their positions and normals.
struct Builder {
    Mesh& m;
    int Vertex(Vector3 p, Vector3 n, Vector2 t) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uv.push_back(t);
        return int(m.vertices.size()) - 1;
    }
    /// Adds the triangle facing the way its vertex normals point; drops degenerate ones (at poles).
    void Triangle(int a, int b, int c) {
        const auto& v = m.vertices;
        Vector3 cross = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        if (cross.sqrMagnitude() < 1e-12f) return;
        // Swapping two corners reverses the cross product, so callers may list corners in either
        // direction.
        if (Vector3::Dot(cross, m.normals[a] + m.normals[b] + m.normals[c]) < 0) std::swap(b, c);
        m.triangles.insert(m.triangles.end(), {a, b, c});
    }
    // Takes the corners in order around the edge and splits along a-c. Where two corners coincide
    // at a pole, one half collapses and is dropped while the other remains.
    void Quad(int a, int b, int c, int d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    /// Rings of vertices around Y from angle 0 to 2 pi (the seam vertex repeated for the texture).
    void Lathe(const std::vector<Vector2>& profile, const std::vector<Vector2>& profileNormals, int segments) {
        // Indices count from here, so the rings can be added to a mesh that already has vertices.
        const int first = m.vertexCount();
        const int rings = int(profile.size());
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s <= segments; ++s) {
                float a = 2 * Mathf::PI * float(s) / float(segments);
                float c = std::cos(a), sn = std::sin(a);
                Vector3 p{profile[r].x * c, profile[r].y, profile[r].x * sn};
                Vector3 n{profileNormals[r].x * c, profileNormals[r].y, profileNormals[r].x * sn};
                // The texture's second coordinate follows the ring number, not the distance along
                // the profile, and needs at least two rings.
                Vertex(p, n.normalized(), {float(s) / float(segments), float(r) / float(rings - 1)});
            }
        for (int r = 0; r + 1 < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                // Each ring holds segments + 1 vertices. With 24 segments, r = 1 and s = 2 give a
                // = first + 27 and b = first + 52, the same angle one ring on.
                int a = first + r * (segments + 1) + s;
                int b = a + segments + 1;
                Quad(a, a + 1, b + 1, b);
            }
    }
    // The cap gets rim vertices of its own, because its normals point along Y while those of the
    // side point outwards.
    void Cap(float y, float radius, int segments, bool up) {
        Vector3 n = up ? Vector3::up() : Vector3::down();
        int centre = Vertex({0, y, 0}, n, {0.5f, 0.5f});
        int first = m.vertexCount();
        for (int s = 0; s < segments; ++s) {
            float a = 2 * Mathf::PI * float(s) / float(segments);
            Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n,
                   {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        // The modulo closes the fan: with 24 segments the last triangle joins rim vertices 23 and
        // 0.
        for (int s = 0; s < segments; ++s) Triangle(centre, first + s, first + (s + 1) % segments);
    }
};

void BuildCube(Builder& b) {
    const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            // Each face has four vertices of its own, 24 in all, so normals stay flat and the
            // edges sharp. For the negative sides the corner order runs the wrong way round, and
            // Triangle turns it.
            Vector3 n = axes[axis] * sign;
            Vector3 u = axes[(axis + 1) % 3] * 0.5f, v = axes[(axis + 2) % 3] * 0.5f;
            Vector3 c = n * 0.5f;
            int a = b.Vertex(c - u - v, n, {0, 0});
            int bb = b.Vertex(c + u - v, n, {1, 0});
            int cc = b.Vertex(c + u + v, n, {1, 1});
            int d = b.Vertex(c - u + v, n, {0, 1});
            b.Quad(a, bb, cc, d);
        }
}

void BuildSphere(Builder& b, float radius, float yTop, float yBottom, int latitudeSteps) {
    // A sphere, or a capsule when the two hemispheres sit apart (yTop > yBottom).
    std::vector<Vector2> profile, normals;
    for (int i = 0; i <= latitudeSteps; ++i) {
        float theta = Mathf::PI * float(i) / float(latitudeSteps);  // 0 at the top
        Vector2 n{std::sin(theta), std::cos(theta)};
        float centre = n.y >= 0 ? yTop : yBottom;
        // A capsule needs its equator twice, at yTop and at yBottom, so that the straight side
        // spans the gap. This relies on an even step count: with 16 steps it happens at i = 8. The
        // centre is set outright because rounding may leave n.y on either side of zero there.
        if (i * 2 == latitudeSteps && yTop != yBottom) {
            profile.push_back({radius, yTop});
            normals.push_back(n);
            centre = yBottom;
        }
        profile.push_back({n.x * radius, centre + n.y * radius});
        normals.push_back(n);
    }
    b.Lathe(profile, normals, 24);
}

std::shared_ptr<const Mesh> Build(PrimitiveType type) {
    auto m = std::make_shared<Mesh>();
    m->set_name(kPrimitiveTypeNames[size_t(type)]);
    Builder b{*m};
    switch (type) {
        case PrimitiveType::Cube: BuildCube(b); break;
        case PrimitiveType::Sphere: BuildSphere(b, 0.5f, 0, 0, 16); break;
        case PrimitiveType::Capsule: BuildSphere(b, 0.5f, 0.5f, -0.5f, 16); break;
        case PrimitiveType::Cylinder:
            // Two rings with purely sideways normals make the side; the caps close the ends.
            b.Lathe({{0.5f, 1}, {0.5f, -1}}, {{1, 0}, {1, 0}}, 24);
            b.Cap(1, 0.5f, 24, true);
            b.Cap(-1, 0.5f, 24, false);
            break;
        case PrimitiveType::Plane:
            for (int z = 0; z <= 10; ++z)
                for (int x = 0; x <= 10; ++x)
                    b.Vertex({float(x) - 5, 0, float(z) - 5}, Vector3::up(), {x / 10.0f, z / 10.0f});
            for (int z = 0; z < 10; ++z)
                for (int x = 0; x < 10; ++x) {
                    // Rows are 11 vertices long, so x = 2, z = 1 gives a = 13 and the corners 13,
                    // 14, 25 and 24.
                    int a = z * 11 + x;
                    b.Quad(a, a + 1, a + 12, a + 11);
                }
            break;
        case PrimitiveType::Quad: {
            // Faces -Z, towards a camera looking along +Z.
            Vector3 n = Vector3::back();
            int a = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
            int c = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
            int d = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
            int e = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
            b.Quad(a, c, d, e);
            break;
        }
    }
    m->RecalculateBounds();
    return m;
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveType type) {
    // The first call builds every primitive, and later calls return the same shared objects.
    static const std::array<std::shared_ptr<const Mesh>, kPrimitiveTypeNames.size()> meshes = [] {
        std::array<std::shared_ptr<const Mesh>, kPrimitiveTypeNames.size()> out;
        for (size_t i = 0; i < out.size(); ++i) out[i] = Build(PrimitiveType(i));
        return out;
    }();
    size_t i = size_t(type);
    // A value outside the enum gives null instead of reading past the array.
    return i < meshes.size() ? meshes[i] : nullptr;
}

std::shared_ptr<Mesh> Mesh::Parse(std::string_view text, const std::string& source) {
    auto j = ParseDataObject(text, source);
    if (!j) return nullptr;
    DataFileContext ctx(source);
    auto m = std::make_shared<Mesh>();
    auto read = [&](const char* key, auto& field) {
        // A missing key leaves the array empty and is no error here.
        if (auto it = j->find(key); it != j->end()) FieldCodec<std::decay_t<decltype(field)>>::Load(field, *it, ctx);
    };
    read("vertices", m->vertices);
    read("normals", m->normals);
    read("uv", m->uv);
    read("colors", m->colors);
    read("triangles", m->triangles);
    const int n = m->vertexCount();
    bool bad = m->triangles.size() % 3 != 0;
    // One bad index drops the whole triangle list, but the vertices stay. With 4 vertices, valid
    // indices are 0 to 3.
    for (int i : m->triangles) bad = bad || i < 0 || i >= n;
    if (bad) {
        ctx.Error("triangles must be whole triples of indices below the vertex count " + std::to_string(n) +
                  "; dropped");
        m->triangles.clear();
    }
    auto sized = [&](const char* what, auto& v) {
        // Empty means the array is absent, which is allowed; otherwise it needs exactly one entry
        // per vertex.
        if (!v.empty() && int(v.size()) != n) {
            ctx.Error(std::string(what) + " has " + std::to_string(v.size()) + " entries for " + std::to_string(n) +
                      " vertices; dropped");
            v.clear();
        }
    };
    sized("normals", m->normals);
    sized("uv", m->uv);
    sized("colors", m->colors);
    m->RecalculateBounds();
    return m;
}

void FieldCodec<std::shared_ptr<const Mesh>>::Load(std::shared_ptr<const Mesh>& m, const Json& j, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        m.reset();
        return;
    }
    // A value of the wrong type is reported and leaves the field as it was, unlike null or an
    // empty string, which clear it.
    if (!j.is_string()) {
        ctx.Error("expected a mesh name, got " + j.dump());
        return;
    }
    const std::string& name = j.get_ref<const std::string&>();
    // Primitive names win over an asset of the same name.
    for (size_t i = 0; i < kPrimitiveTypeNames.size(); ++i)
        if (name == kPrimitiveTypeNames[i]) {
            m = Mesh::Primitive(PrimitiveType(i));
            return;
        }
    // A missing asset, or one that is not a mesh, leaves the field null.
    m = std::dynamic_pointer_cast<const Mesh>(ctx.LoadAsset(name, typeid(Mesh)));
}

void RegisterMeshLoader() { Resources::RegisterTextLoader(typeid(Mesh), {".mesh"}, &Mesh::Parse); }

}  // namespace eng
