/*
 * Builds navigation meshes from ground boxes, ground triangles and obstacle boxes, and finds
 * nearest points on them. Build turns the input into a byte key and looks for a packed mesh in the
 * process-wide cache, then in the optional store folder, and otherwise runs the Recast pipeline in
 * Pack; Load then copies the packed bytes into a Detour mesh of its own. Kept files carry their
 * whole input and a closing hash, and ParseStored checks the tile against that input before Detour
 * gets it. The error string also carries warnings, so a non-null result may come with text.
 */
#include "engine/navigation/MeshData.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace eng::navdetail {
namespace {

/// Keeps Recast's own error lines so a failed build can say why.
class BuildContext : public rcContext {
public:
    // Logging has to be enabled for Recast to reach doLog; the timers are not used here.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string errors;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(len));
    }
};

// Recast's objects must go back through their matching rcFree functions. Holding them in
// unique_ptr with these deleters lets Pack return early at any stage without freeing by hand.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// Triangles to rasterize, with a walkable flag each.
struct Soup {
    // Flat arrays as Recast takes them: three floats a vertex, three indices a triangle, one area
    // a triangle. skipped counts whole boxes and meshes, not triangles.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    int skipped = 0;

    int AddVertex(Vector3 v) {
        verts.insert(verts.end(), {v.x, v.y, v.z});
        return static_cast<int>(verts.size() / 3) - 1;
    }
    void AddTriangle(int a, int b, int c, bool walkable) {
        tris.insert(tris.end(), {a, b, c});
        areas.push_back(walkable ? RC_WALKABLE_AREA : RC_NULL_AREA);
    }
    Vector3 Vertex(int i) const { return {verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]}; }
};

void AddBox(Soup& soup, const NavMeshBox& box, float walkableCos) {
    Vector3 corners[8];
    box.Corners(corners);
    // All corners are checked before the first is added, so a bad box leaves nothing behind in the
    // soup.
    for (auto& c : corners)
        if (!Finite(c)) {
            ++soup.skipped;
            return;
        }
    // Corner numbers are local to the box, and base shifts them past the vertices already in the
    // soup.
    int base = static_cast<int>(soup.verts.size() / 3);
    for (auto& c : corners) soup.AddVertex(c);
    // Corner index bits: 1 = +x, 2 = +y, 4 = +z.
    static constexpr int kAxisBit[3] = {1, 2, 4};
    // Each face fixes one axis bit and walks the other two around its outline. For the upper y
    // face, fixed is 2, u is 4 and v is 1, giving corners 2, 6, 7 and 3, which t splits into the
    // triangles 2, 6, 7 and 2, 7, 3.
    for (int axis = 0; axis < 3; ++axis) {
        int u = kAxisBit[(axis + 1) % 3], v = kAxisBit[(axis + 2) % 3];
        for (int side = 0; side < 2; ++side) {
            int fixed = side ? kAxisBit[axis] : 0;
            int quad[4] = {fixed, fixed | u, fixed | u | v, fixed | v};
            Vector3 localNormal;
            localNormal[axis] = side ? 1.0f : -1.0f;
            Vector3 outward = box.toWorld.MultiplyVector(localNormal);
            for (int t = 0; t < 2; ++t) {
                int a = quad[0], b = quad[1 + t], c = quad[2 + t];
                Vector3 n = Vector3::Cross(corners[b] - corners[a], corners[c] - corners[a]);
                // The corner order does not say which way a face looks, so the normal is turned to
                // agree with the outward direction. That keeps the underside of a box from
                // counting as floor.
                if (Vector3::Dot(n, outward) < 0) n = -n;
                Vector3 unit = n.normalized();
                // A triangle without area has no direction to test and is marked unwalkable. It
                // still goes into the soup, as steep faces do, since unwalkable geometry also
                // occupies space.
                soup.AddTriangle(base + a, base + b, base + c, unit.sqrMagnitude() > 0 && unit.y >= walkableCos);
            }
        }
    }
}

// All vertices and indices are checked before anything is added: a bad mesh is left out whole and
// counted once. The index check also keeps the vertex lookups below within bounds.
void AddMesh(Soup& soup, const NavMeshTriangles& mesh, float walkableCos) {
    const int nv = static_cast<int>(mesh.vertices.size());
    for (auto& v : mesh.vertices)
        if (!Finite(v)) {
            ++soup.skipped;
            return;
        }
    if (mesh.indices.size() % 3 != 0) {
        ++soup.skipped;
        return;
    }
    for (int idx : mesh.indices)
        if (idx < 0 || idx >= nv) {
            ++soup.skipped;
            return;
        }
    int base = static_cast<int>(soup.verts.size() / 3);
    for (auto& v : mesh.vertices) soup.AddVertex(v);
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        int a = base + mesh.indices[i], b = base + mesh.indices[i + 1], c = base + mesh.indices[i + 2];
        Vector3 n = Vector3::Cross(soup.Vertex(b) - soup.Vertex(a), soup.Vertex(c) - soup.Vertex(a)).normalized();
        // Unlike boxes, loose triangles have no known outside, so the absolute value lets either
        // winding count as floor.
        soup.AddTriangle(a, b, c, n.sqrMagnitude() > 0 && std::fabs(n.y) >= walkableCos);
    }
}

// walkableCos affects the area flags but not the vertices or skipped, so ParseStored can pass 0
// when it needs just the extent.
Soup GroundSoup(const NavMeshBuildInput& input, float walkableCos) {
    Soup soup;
    for (auto& b : input.groundBoxes) AddBox(soup, b, walkableCos);
    for (auto& m : input.groundMeshes) AddMesh(soup, m, walkableCos);
    return soup;
}

/// Convex outline of the points on the ground plane (x, z), counter-clockwise.
std::vector<Vector2> Hull(std::vector<Vector2> pts) {
    // Monotone chain: with the points sorted by x and then y, one pass builds the lower side and a
    // second, going back, the upper. The points must not be empty, since the second pass starts at
    // size - 1.
    std::sort(pts.begin(), pts.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vector2> h(pts.size() * 2);
    size_t k = 0;
    // Dropping turns of zero or less also removes duplicates and points along an edge, so the
    // eight corners of an upright box, which coincide in pairs on the ground plane, come out as
    // four.
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    // t keeps the return pass from popping points of the finished lower side.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
        h[k++] = pts[i - 1];
    }
    // The return pass ends on the starting point again, so that last entry is dropped.
    h.resize(k > 1 ? k - 1 : k);
    return h;
}

bool MarkObstacle(rcContext& ctx, rcCompactHeightfield& chf, const NavMeshBox& box, float agentHeight) {
    Vector3 corners[8];
    box.Corners(corners);
    // Only the outline on the ground plane and the height range survive, so a tilted box blocks
    // its full footprint between its lowest and highest corner.
    std::vector<Vector2> flat;
    float minY = std::numeric_limits<float>::max(), maxY = std::numeric_limits<float>::lowest();
    for (auto& c : corners) {
        if (!Finite(c)) return false;
        flat.push_back({c.x, c.z});
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    std::vector<Vector2> hull = Hull(std::move(flat));
    // A box that projects to a line or a point encloses no area. It is refused here and counted by
    // Pack among the skipped obstacles.
    if (hull.size() < 3) return false;
    std::vector<float> verts;
    for (auto& p : hull) verts.insert(verts.end(), {p.x, 0.0f, p.y});
    // Floors under the box with too little headroom are blocked too.
    rcMarkConvexPolyArea(&ctx, verts.data(), static_cast<int>(hull.size()), minY - agentHeight, maxY, RC_NULL_AREA,
                         chf);
    return true;
}

bool ValidSettings(const NavMeshBuildSettings& s, std::string& error) {
    // isfinite rejects NaN and infinity. Zero is allowed for radius, climb and slope, while height
    // and both cell sizes must be above zero because Pack divides by the cell sizes and needs a
    // real height.
    auto ok = [](float v, float lo) { return std::isfinite(v) && v >= lo; };
    if (!ok(s.agentRadius, 0) || !ok(s.agentHeight, 0) || s.agentHeight == 0 || !ok(s.agentClimb, 0) ||
        !ok(s.agentSlope, 0) || s.agentSlope >= 90 || !ok(s.cellSize, 0) || s.cellSize == 0 || !ok(s.cellHeight, 0) ||
        s.cellHeight == 0) {
        error = "bad agent or cell settings (radius, height, climb >= 0, slope in [0, 90), cell sizes > 0)";
        return false;
    }
    return true;
}

}  // namespace

// The query refers to the mesh, so it goes first. Both Detour calls accept null, which lets Load
// drop a MeshData that is only half set up.
MeshData::~MeshData() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
}

namespace {

/// A built mesh as Detour loads it, with what the build warned about.
struct Packed {
    // bytes is the complete Detour tile. It is shared through the cache, so Load works on a copy
    // of it.
    std::vector<unsigned char> bytes;
    NavMeshBuildSettings settings;
    Vector3 boundsMin, boundsMax;
    int polygons = 0;
    std::string warning;
};

// Copies the value as it lies in memory. Two inputs that compare equal but differ in bits, such as
// 0 and -0, get different keys, which costs an extra build but cannot mix up meshes.
template <class T>
void AppendBytes(std::string& key, const T& v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void AppendBox(std::string& key, const NavMeshBox& b) {
    AppendBytes(key, b.center);
    AppendBytes(key, b.size);
    AppendBytes(key, b.toWorld);
}

/// Every number the pipeline reads, so equal keys build equal meshes.
std::string InputKey(const NavMeshBuildInput& in) {
    // Each list is preceded by its count, so different splits cannot produce the same bytes: one
    // ground box and no obstacle differs from no ground box and one obstacle. InputOfKey reads
    // this exact order, so the two must change together. The store folder is left out because it
    // does not affect the mesh.
    std::string key;
    const NavMeshBuildSettings& s = in.settings;
    for (float v : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight})
        AppendBytes(key, v);
    AppendBytes(key, in.groundBoxes.size());
    for (const auto& b : in.groundBoxes) AppendBox(key, b);
    AppendBytes(key, in.obstacles.size());
    for (const auto& b : in.obstacles) AppendBox(key, b);
    AppendBytes(key, in.groundMeshes.size());
    for (const auto& m : in.groundMeshes) {
        AppendBytes(key, m.vertices.size());
        key.append(reinterpret_cast<const char*>(m.vertices.data()), m.vertices.size() * sizeof(Vector3));
        AppendBytes(key, m.indices.size());
        key.append(reinterpret_cast<const char*>(m.indices.data()), m.indices.size() * sizeof(int));
    }
    return key;
}

/// The last few meshes built, by their input; players of one process share them.
class PackedCache {
public:
    // Compares whole keys, not hashes, so a hit is certain to be the same input. The shared
    // pointer keeps the mesh alive for its holder even if the entry is evicted right after.
    std::shared_ptr<Packed> Find(const std::string& key) {
        std::lock_guard lock(mutex_);
        for (auto& [k, p] : entries_)
            if (k == key) return p;
        return nullptr;
    }
    void Keep(const std::string& key, std::shared_ptr<Packed> packed) {
        std::lock_guard lock(mutex_);
        // Makes room by dropping the entry added first; a Find does not renew an entry's place.
        if (entries_.size() >= kEntries) entries_.erase(entries_.begin());
        entries_.emplace_back(key, std::move(packed));
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    static constexpr size_t kEntries = 16;  // more than the floors' sceneries
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::shared_ptr<Packed>>> entries_;
};
PackedCache g_packed;

// A mesh kept between runs holds its whole input key, so only an equal input loads it, and ends with
// the hash of all before it, so a torn or damaged file is built again.
const std::string kStoreMagic = "tarnwick navmesh " + std::to_string(DT_NAVMESH_VERSION) + "\n";
constexpr size_t kStoredMeshes = 16;
// Values of these types are copied to and from raw bytes, which is defined only for trivially
// copyable types.
static_assert(std::is_trivially_copyable_v<NavMeshBuildSettings> && std::is_trivially_copyable_v<Vector3>);
// 3 + 3 + 16 floats make 22, so the box has no padding whose stray bytes could make equal inputs
// yield different keys.
static_assert(std::is_trivially_copyable_v<NavMeshBox> && sizeof(NavMeshBox) == 22 * sizeof(float),
              "a key's box is its center, size and matrix");

// Takes values off the front of a byte view, checking the remaining length first. A failed read
// may already have consumed a count, so callers stop at the first failure. Views returned by Bytes
// point into the original text, which must outlive them.
class StoreReader {
public:
    explicit StoreReader(std::string_view in) : in_(in) {}
    template <class T>
    bool Value(T& v) {
        if (in_.size() < sizeof v) return false;
        std::memcpy(&v, in_.data(), sizeof v);
        in_.remove_prefix(sizeof v);
        return true;
    }
    bool Bytes(std::string_view& out) {
        uint64_t n = 0;
        if (!Value(n) || n > in_.size()) return false;
        out = in_.substr(0, n);
        in_.remove_prefix(n);
        return true;
    }
    /// `count` values of T, the count first as the key writes it.
    template <class T>
    bool Values(std::vector<T>& out) {
        size_t count = 0;
        // Dividing the remaining size avoids the overflow that count * sizeof(T) could have, and
        // caps the resize at what the data can really hold.
        if (!Value(count) || count > in_.size() / sizeof(T)) return false;
        out.resize(count);
        for (T& v : out) Value(v);
        return true;
    }
    bool done() const { return in_.empty(); }

private:
    std::string_view in_;
};

/// The input InputKey wrote `key` for; nullopt when it is not such a key.
std::optional<NavMeshBuildInput> InputOfKey(std::string_view key) {
    NavMeshBuildInput in;
    StoreReader r(key);
    NavMeshBuildSettings& s = in.settings;
    bool ok = true;
    for (float* v : {&s.agentRadius, &s.agentHeight, &s.agentClimb, &s.agentSlope, &s.cellSize, &s.cellHeight})
        ok = ok && r.Value(*v);
    ok = ok && r.Values(in.groundBoxes) && r.Values(in.obstacles);
    size_t meshes = 0;
    // Each mesh takes at least its two counts, so a number above the key's length cannot be right.
    ok = ok && r.Value(meshes) && meshes <= key.size();
    for (size_t i = 0; ok && i < meshes; ++i) {
        NavMeshTriangles& m = in.groundMeshes.emplace_back();
        ok = r.Values(m.vertices) && r.Values(m.indices);
    }
    // Leftover bytes also mean that this is no key InputKey could have written.
    if (!ok || !r.done()) return std::nullopt;
    return in;
}

// The counterpart of StoreReader::Bytes: a 64-bit length, then the bytes.
void AppendSized(std::string& out, std::string_view bytes) {
    AppendBytes(out, uint64_t(bytes.size()));
    out.append(bytes);
}

// The name is the key's hash as 16 hex digits. Two inputs may share a name, which is why the file
// holds the full key for ParseStored to compare.
std::filesystem::path StoredFile(const std::filesystem::path& folder, const std::string& key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(AtomicFile::Hash(key)));
    return folder / name;
}

// Copies instead of casting a pointer, since nothing guarantees that the offset is aligned for T.
// The caller must have checked that the range lies within bytes.
template <class T>
T At(const std::vector<unsigned char>& bytes, size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

/// Whether the `count` points at `offset` lie in the box, widened by its own size and a metre: the
/// queries' distances stay finite, and meshes that overshoot their bounds by part of a cell pass.
bool PointsNear(const std::vector<unsigned char>& bytes, size_t offset, size_t count, const float* lo,
                const float* hi) {
    // For bounds of 0 to 10 the margin is 11, so -11 to 21 passes. The negated form of the test
    // also fails NaN, which compares false with everything.
    for (size_t i = 0; i < 3 * count; ++i) {
        const float v = At<float>(bytes, offset + i * sizeof(float)), margin = hi[i % 3] - lo[i % 3] + 1;
        if (!(v >= lo[i % 3] - margin && v <= hi[i % 3] + margin)) return false;
    }
    return true;
}

/// Why a kept tile cannot be handed to Detour, or null when it can. Detour trusts every count and index
/// in a tile, and the file is outside input: a right hash proves nothing, so all it indexes with is
/// checked here, as laid out by dtCreateNavMeshData for one tile without off-mesh connections.
const char* TileError(const Packed& p, Vector3 groundMin, Vector3 groundMax) {
    const std::vector<unsigned char>& b = p.bytes;
    // The header is read next, so there must be room for it; the upper limit is there because
    // Detour takes the size as an int.
    if (b.size() < sizeof(dtMeshHeader) || b.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return "tile size";
    const auto h = At<dtMeshHeader>(b, 0);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "tile magic or version";
    if (h.x != 0 || h.y != 0 || h.layer != 0) return "tile position";
    // Detour addresses at most 2^22 polygons in one tile; links, vertices and neighbours need one each.
    if (h.polyCount < 1 || h.polyCount > (1 << 22) || h.polyCount != p.polygons || h.vertCount < 3 ||
        h.vertCount > 0xffff || h.maxLinkCount < 1 || h.detailMeshCount != h.polyCount || h.detailVertCount < 0 ||
        h.detailTriCount < 0 || h.bvNodeCount < 0 || h.offMeshConCount != 0 || h.offMeshBase != h.polyCount)
        return "tile counts";
    // Detour pads each section to four bytes, so 5 bytes take 8. The counts were checked above for
    // negative values, which the cast to size_t would turn into huge ones.
    auto section = [](size_t size, int64_t count) { return (size * static_cast<size_t>(count) + 3) & ~size_t(3); };
    const size_t verts = section(sizeof(dtMeshHeader), 1);
    const size_t polys = verts + section(3 * sizeof(float), h.vertCount);
    const size_t details = polys + section(sizeof(dtPoly), h.polyCount) + section(sizeof(dtLink), h.maxLinkCount);
    const size_t detailVerts = details + section(sizeof(dtPolyDetail), h.detailMeshCount);
    const size_t detailTris = detailVerts + section(3 * sizeof(float), h.detailVertCount);
    const size_t bvTree = detailTris + section(4, h.detailTriCount);
    // With an exact match, every section computed above lies inside the bytes, which the reads in
    // the rest of this function depend on.
    if (bvTree + section(sizeof(dtBVNode), h.bvNodeCount) != b.size()) return "tile size";

    // On the ground plane the tile is its ground's extent, as is the mesh's kept with it.
    const float* lo = h.bmin;
    const float* hi = h.bmax;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(lo[i]) || !std::isfinite(hi[i]) || lo[i] > hi[i]) return "tile bounds";
    // Exact comparison works because both sides come from rcCalcBounds over the same vertices.
    // Height is left out, as Pack moves the lower y bound.
    for (const auto& [min, max] :
         {std::pair(Vector3{lo[0], lo[1], lo[2]}, Vector3{hi[0], hi[1], hi[2]}), std::pair(p.boundsMin, p.boundsMax)})
        if (min.x != groundMin.x || min.z != groundMin.z || max.x != groundMax.x || max.z != groundMax.z)
            return "tile bounds";
    if (hi[0] - lo[0] < p.settings.cellSize || hi[2] - lo[2] < p.settings.cellSize || !Finite(p.boundsMin) ||
        !Finite(p.boundsMax) || p.boundsMin.y > p.boundsMax.y || !std::isfinite(h.bvQuantFactor) ||
        !(h.bvQuantFactor > 0))
        return "tile bounds";
    if (!PointsNear(b, verts, h.vertCount, lo, hi) || !PointsNear(b, detailVerts, h.detailVertCount, lo, hi))
        return "tile vertices";

    for (int i = 0; i < h.polyCount; ++i) {
        const auto poly = At<dtPoly>(b, polys + i * sizeof(dtPoly));
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND)
            return "tile polygon";
        for (int j = 0; j < poly.vertCount; ++j) {
            // Inner neighbours are numbered from 1, with 0 for none, so a value equal to polyCount
            // is still valid. Edges marked DT_EXT_LINK hold a border side instead of a number.
            const unsigned nei = poly.neis[j];
            if (poly.verts[j] >= h.vertCount || ((nei & DT_EXT_LINK) == 0 && nei > static_cast<unsigned>(h.polyCount)))
                return "tile polygon";
        }
        const auto detail = At<dtPolyDetail>(b, details + i * sizeof(dtPolyDetail));
        // The closest point on a polygon is found on its detail triangles: it must have some.
        if (int64_t(detail.vertBase) + detail.vertCount > h.detailVertCount || detail.triCount == 0 ||
            int64_t(detail.triBase) + detail.triCount > h.detailTriCount)
            return "tile detail mesh";
        // From outside the polygon that point is on an outline edge, from inside on any edge: each
        // triangle needs three corners and the polygon an edge on its outline, or no point is found.
        bool outline = false;
        for (int t = 0; t < detail.triCount; ++t) {
            const unsigned char* tri = &b[detailTris + 4 * (size_t(detail.triBase) + t)];
            for (int k = 0; k < 3; ++k) {
                // Corner numbers below poly.vertCount mean the polygon's own vertices and those
                // above its detail vertices: with 4 and 2 of them, 0 to 5 are valid.
                if (tri[k] >= poly.vertCount + detail.vertCount || tri[k] == tri[(k + 1) % 3])
                    return "tile detail mesh";
                outline |= (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
        }
        if (!outline) return "tile detail mesh";
    }
    // A leaf names a polygon; any other node says how far to skip, never past the end.
    for (int i = 0; i < h.bvNodeCount; ++i) {
        // A negative value is the number of nodes to skip: node 3 holding -4 goes on at 7, which
        // is allowed with 7 nodes because that is the end.
        const int node = At<dtBVNode>(b, bvTree + i * sizeof(dtBVNode)).i;
        if (node >= h.polyCount || (node < 0 && i - int64_t(node) > h.bvNodeCount)) return "tile bounding volumes";
    }
    return nullptr;
}

/// The packed mesh of a kept file, or nullptr: `damage` says why when the file is damaged and stays empty
/// when it holds another input's mesh. `key` null takes the file's own.
std::shared_ptr<Packed> ParseStored(std::string_view in, const std::string* key, std::string& damage) {
    uint64_t hash = 0;
    auto packed = std::make_shared<Packed>();
    std::string_view storedKey, warning, bytes;
    // Strictly longer than magic and hash together, so the last eight bytes can be split off
    // without cutting into the magic.
    bool whole = in.size() > kStoreMagic.size() + sizeof hash && in.substr(0, kStoreMagic.size()) == kStoreMagic;
    if (whole) {
        std::memcpy(&hash, in.data() + in.size() - sizeof hash, sizeof hash);
        in.remove_suffix(sizeof hash);
        // The hash covers the magic line as well, just as SealKept computes it.
        whole = AtomicFile::Hash(in) == hash;
    }
    // When the check has failed the reader starts at the end of the text, and the chain below
    // stops at whole without reading.
    StoreReader r(in.substr(whole ? kStoreMagic.size() : in.size()));
    whole = whole && r.Bytes(storedKey) && r.Value(packed->settings) && r.Value(packed->boundsMin) &&
            r.Value(packed->boundsMax) && r.Value(packed->polygons) && r.Bytes(warning) && r.Bytes(bytes) && r.done() &&
            !bytes.empty();
    if (!whole) {
        damage = "torn or changed";
        return nullptr;
    }
    if (key && storedKey != *key) return nullptr;  // another input whose hash is the same: replaced once built
    const std::optional<NavMeshBuildInput> input = InputOfKey(storedKey);
    if (!input) {
        damage = "its input is unreadable";
        return nullptr;
    }
    // The queries take the settings from the file.
    std::string error;
    // The settings stand in the file twice, within the key and beside the tile. They must agree,
    // or queries would run with values the mesh was not built for.
    if (std::memcmp(&input->settings, &packed->settings, sizeof packed->settings) != 0 ||
        !ValidSettings(packed->settings, error)) {
        damage = "its settings are not those of its input";
        return nullptr;
    }
    // The warning is handed on as a message, so its length is capped and control characters, line
    // breaks included, are refused. The cast keeps bytes from 0x80 up from turning negative and
    // being taken for control characters.
    if (warning.size() > 1024 ||
        std::any_of(warning.begin(), warning.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        damage = "its build warning is not a line of text";
        return nullptr;
    }
    packed->warning = std::string(warning);
    packed->bytes.assign(bytes.begin(), bytes.end());
    // Queries scan the tile cells their box covers: a tile elsewhere than its ground could make that endless.
    const Soup ground = GroundSoup(*input, 0);
    // rcCalcBounds starts from the first vertex, so there has to be one. The soup is also empty
    // when every ground piece was skipped.
    if (ground.verts.empty()) {
        damage = "its input has no ground";
        return nullptr;
    }
    float lo[3], hi[3];
    rcCalcBounds(ground.verts.data(), static_cast<int>(ground.verts.size() / 3), lo, hi);
    if (const char* bad = TileError(*packed, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]})) {
        damage = std::string("bad ") + bad;
        return nullptr;
    }
    return packed;
}

// A missing file and one holding another input both return null quietly; a damaged one is logged
// first. In each case Build goes on to Pack and stores its result under the same name.
std::shared_ptr<Packed> ReadStored(const std::filesystem::path& folder, const std::string& key) {
    const std::filesystem::path file = StoredFile(folder, key);
    const std::optional<std::string> text = AtomicFile::Read(file);
    if (!text) return nullptr;
    std::string damage;
    std::shared_ptr<Packed> packed = ParseStored(*text, &key, damage);
    if (!damage.empty())
        Debug::LogWarning("NavMesh: the kept mesh " + file.string() + " is damaged (" + damage +
                          "); it is built again");
    return packed;
}

void Store(const std::filesystem::path& folder, const std::string& key, const Packed& packed) {
    // The fields must be written in the order ParseStored reads them.
    std::string body;
    AppendSized(body, key);
    AppendBytes(body, packed.settings);
    AppendBytes(body, packed.boundsMin);
    AppendBytes(body, packed.boundsMax);
    AppendBytes(body, packed.polygons);
    AppendSized(body, packed.warning);
    AppendSized(body, std::string_view(reinterpret_cast<const char*>(packed.bytes.data()), packed.bytes.size()));
    const std::string out = MeshData::SealKept(body);
    const std::filesystem::path file = StoredFile(folder, key);
    if (!AtomicFile::Write(file, out, AtomicFile::Flush::Background)) return;
    // Layouts that changed leave meshes nobody asks for: the oldest go.
    std::error_code ec;
    // The file just written is left out of the list, so it cannot be the one removed, whatever its
    // timestamp.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> kept;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".navmesh" && e.path() != file) kept.emplace_back(e.last_write_time(ec), e.path());
    if (kept.size() < kStoredMeshes) return;
    std::sort(kept.begin(), kept.end());
    // Leaves 15 older files beside the new one, 16 in all: with 18 others, i runs from 0 to 2 and
    // the three oldest go.
    for (size_t i = 0; i + kStoredMeshes <= kept.size(); ++i) std::filesystem::remove(kept[i].second, ec);
}

// The voxel pipeline, up to the packed tile Detour loads.
std::shared_ptr<Packed> Pack(const NavMeshBuildInput& input, std::string& error) {
    // error doubles as the list of warnings on success, and Pack adds to it without clearing it
    // first, so text already in it would end up in the mesh's warning.
    const NavMeshBuildSettings& s = input.settings;
    if (!ValidSettings(s, error)) return nullptr;
    // A surface is walkable when its unit normal's y reaches this cosine: for a 45 degree limit,
    // about 0.707.
    const float walkableCos = std::cos(s.agentSlope * Mathf::Deg2Rad);

    const Soup soup = GroundSoup(input, walkableCos);
    if (soup.skipped > 0)
        error = std::to_string(soup.skipped) + " ground box(es) or mesh(es) skipped for bad numbers or indices";
    if (soup.tris.empty()) {
        error = "no ground to walk on" + (error.empty() ? std::string() : " (" + error + ")");
        return nullptr;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Rounding goes against the agent: height and radius up, climb down. With half-unit cells in
    // height, 1.75 becomes 4 cells and a climb of 0.75 becomes 1. Recast needs at least 3 cells of
    // walkable height.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Converts 12 world units to cells: 48 at a cell size of 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas are in cells: isolated regions under 64 are dropped, and those under 400 are
    // merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour stores at most six vertices a polygon, so a larger value could not be packed.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const int nv = static_cast<int>(soup.verts.size() / 3), nt = static_cast<int>(soup.areas.size());
    // The lower y bound then moves to a cell boundary below the ground plus a thousandth of a
    // cell. With cells of 0.5 and a floor at 0 it becomes -0.4995, so the floor lies 0.999 cells
    // up and rounds to exactly one.
    rcCalcBounds(soup.verts.data(), nv, cfg.bmin, cfg.bmax);
    // Voxel tops stand for surfaces, so a floor at a whole number of cells must not round up a cell.
    cfg.bmin[1] = (std::floor(cfg.bmin[1] / cfg.ch) - 1) * cfg.ch + cfg.ch * 1e-3f;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) {
        error = "the ground has no extent on the ground plane";
        return nullptr;
    }
    // Widened before multiplying, since the product of two ints could overflow. The second test
    // keeps heights within what a Recast span can store, with room for the agent above.
    if (static_cast<long long>(cfg.width) * cfg.height > 4096LL * 4096LL ||
        (cfg.bmax[1] - cfg.bmin[1]) / cfg.ch > RC_SPAN_MAX_HEIGHT - cfg.walkableHeight) {
        error = "the ground is too large for the cell size (" + std::to_string(cfg.width) + " x " +
                std::to_string(cfg.height) + " cells)";
        return nullptr;
    }

    BuildContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, soup.verts.data(), nv, soup.tris.data(), soup.areas.data(), nt, *hf,
                              cfg.walkableClimb)) {
        error = "rasterizing failed: " + ctx.errors;
        return nullptr;
    }
    // The first filter can make spans walkable, such as low steps, while the next two take
    // walkability away. They run afterwards so that the added spans are tested for ledges and
    // headroom too.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        error = "compacting failed: " + ctx.errors;
        return nullptr;
    }
    // The compact field has replaced the solid one, so its memory is released before the later
    // stages allocate theirs.
    hf.reset();
    int badObstacles = 0;
    // Obstacles are marked before the erosion below, so the agent's radius is kept clear around
    // them as well as along the outer edges. A bad obstacle is skipped and noted, and the build
    // goes on.
    for (auto& o : input.obstacles) badObstacles += !MarkObstacle(ctx, *chf, o, s.agentHeight);
    if (badObstacles > 0)
        error += (error.empty() ? "" : "; ") + std::to_string(badObstacles) + " obstacle(s) skipped for bad numbers";
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "eroding failed: " + ctx.errors;
        return nullptr;
    }
    // Regions are grown from the distance field, so it has to be built first. The border size is 0
    // because the whole mesh is a single tile.
    if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "region building failed: " + ctx.errors;
        return nullptr;
    }
    std::unique_ptr<rcContourSet, ContoursDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "contour building failed: " + ctx.errors;
        return nullptr;
    }
    if (cset->nconts == 0) {
        error = "nothing is walkable for this agent (too small, too steep or fully blocked)";
        return nullptr;
    }
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) || pmesh->npolys == 0) {
        error = "polygon building failed: " + ctx.errors;
        return nullptr;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    // Samples heights from the compact field, which is why chf is released only after this step.
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "height detail failed: " + ctx.errors;
        return nullptr;
    }
    chf.reset();
    cset.reset();

    // Load's filter includes flag 1, so a polygon left at 0 would not be found by any query.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        error = "the mesh is too large to pack (" + std::to_string(pmesh->nverts) + " vertices)";
        return nullptr;
    }

    auto packed = std::make_shared<Packed>();
    // Detour allocated the data, so it is copied out and returned with dtFree rather than delete.
    packed->bytes.assign(data, data + dataSize);
    dtFree(data);
    packed->settings = s;
    packed->boundsMin = {cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]};
    packed->boundsMax = {cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]};
    packed->polygons = pmesh->npolys;
    return packed;
}

/// Detour's mesh over a copy of the packed bytes, with its query.
std::unique_ptr<MeshData> Load(const Packed& packed, std::string& error) {
    // Each MeshData needs its own buffer because Detour takes ownership of it and frees it with
    // dtFree; the cached bytes stay untouched for the next Load.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(packed.bytes.size()), DT_ALLOC_PERM));
    if (!data) {
        error = "no memory for the mesh";
        return nullptr;
    }
    std::copy(packed.bytes.begin(), packed.bytes.end(), data);
    auto out = std::make_unique<MeshData>();
    out->nav = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the buffer to the mesh once init succeeds. After a failure it is
    // still ours, so it is freed here.
    if (!out->nav || dtStatusFailed(out->nav->init(data, static_cast<int>(packed.bytes.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "the packed mesh did not load";
        return nullptr;
    }
    out->query = dtAllocNavMeshQuery();
    // 4096 is the most nodes a single path search may use.
    if (!out->query || dtStatusFailed(out->query->init(out->nav, 4096))) {
        error = "the mesh query did not start";
        return nullptr;
    }
    out->filter.setIncludeFlags(1);
    out->settings = packed.settings;
    out->boundsMin = packed.boundsMin;
    out->boundsMax = packed.boundsMax;
    out->polygons = packed.polygons;
    return out;
}

}  // namespace

void MeshData::ForgetBuilt() { g_packed.Clear(); }

// A failed Pack is not cached, so the same bad input is tried again on the next call. A failed
// Load returns null although the packed mesh stays in the cache.
std::unique_ptr<MeshData> MeshData::Build(const NavMeshBuildInput& input, std::string& error) {
    // A floor's scenery is the same each time it is entered: its mesh is built once per process.
    const std::string key = InputKey(input);
    std::shared_ptr<Packed> packed = g_packed.Find(key);
    if (!packed && !input.storeFolder.empty() && (packed = ReadStored(input.storeFolder, key)))
        g_packed.Keep(key, packed);
    if (packed) {
        // Repeats the warning of the original build, so skipped pieces are reported on a cache hit
        // too.
        error = packed->warning;
    } else {
        packed = Pack(input, error);
        if (!packed) return nullptr;
        packed->warning = error;
        g_packed.Keep(key, packed);
        if (!input.storeFolder.empty()) Store(input.storeFolder, key, *packed);
    }
    return Load(*packed, error);
}

// Takes the input from the file itself instead of comparing it with a wanted one, and leaves the
// process-wide cache alone. On success error holds the build's warning, which may be empty.
std::unique_ptr<MeshData> MeshData::FromKept(std::string_view file, std::string& error) {
    std::string damage;
    std::shared_ptr<Packed> packed = ParseStored(file, nullptr, damage);
    if (!packed) {
        error = damage;
        return nullptr;
    }
    error = packed->warning;
    return Load(*packed, error);
}

// Puts the magic line in front and the hash of magic and body behind, the frame ParseStored takes
// apart.
std::string MeshData::SealKept(std::string_view body) {
    std::string out = kStoreMagic;
    out.append(body);
    AppendBytes(out, AtomicFile::Hash(out));
    return out;
}

// halfExtents reach from p in both directions. On failure ref is 0 and onMesh is left unchanged.
bool MeshData::FindNearest(Vector3 p, Vector3 halfExtents, dtPolyRef& ref, Vector3& onMesh) const {
    float center[3] = {p.x, p.y, p.z}, ext[3] = {halfExtents.x, halfExtents.y, halfExtents.z}, pt[3] = {};
    ref = 0;
    // The query also succeeds when nothing is in reach and then returns ref 0, so both have to be
    // tested.
    if (dtStatusFailed(query->findNearestPoly(center, ext, &filter, &ref, pt)) || ref == 0) return false;
    // The query takes any polygon whose bounds touch the box, so its point may lie outside it.
    if (std::fabs(pt[0] - p.x) > halfExtents.x || std::fabs(pt[1] - p.y) > halfExtents.y ||
        std::fabs(pt[2] - p.z) > halfExtents.z) {
        ref = 0;
        return false;
    }
    onMesh = {pt[0], pt[1], pt[2]};
    return true;
}

bool MeshData::FindNearestAnywhere(Vector3 p, dtPolyRef& ref, Vector3& onMesh) const {
    // A point found within the small box's inner radius is the nearest anywhere.
    float near = std::max(1.0f, 2.0f * settings.agentRadius);
    // Being inside the cube is not enough. With near at 1, a point 0.9 away on each axis is 1.56
    // from p, while one just past a side may be only 1.1 away; such a find goes on to the full
    // search.
    if (FindNearest(p, {near, near, near}, ref, onMesh) && Vector3::Distance(p, onMesh) <= near) return true;
    Vector3 half = (boundsMax - boundsMin) * 0.5f, mid = (boundsMin + boundsMax) * 0.5f;
    // Reaches from p beyond the far side of the bounds. For bounds of 0 to 10 and p.x at 15 it is
    // 10 + 5 + 1 = 16, covering -1 to 31.
    Vector3 cover{std::fabs(p.x - mid.x) + half.x + 1, std::fabs(p.y - mid.y) + half.y + 1,
                  std::fabs(p.z - mid.z) + half.z + 1};
    return FindNearest(p, cover, ref, onMesh);
}

// Returns the polygon reached from from that comes closest to target, with the point on it in
// closest, or 0 when from is not a valid polygon. The walk is greedy: it stops where no direct
// neighbour is nearer, even if a detour would lead closer.
dtPolyRef MeshData::NearestConnected(dtPolyRef from, Vector3 target, Vector3& closest) const {
    float t[3] = {target.x, target.y, target.z}, pt[3];
    if (dtStatusFailed(query->closestPointOnPoly(from, t, pt, nullptr))) return 0;
    float best = dtVdistSqr(pt, t);
    closest = {pt[0], pt[1], pt[2]};
    // Walks to whichever neighbour comes closer until none does; every step stays connected.
    for (int guard = 0; guard < 1024; ++guard) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(nav->getTileAndPolyByRef(from, &tile, &poly))) break;
        dtPolyRef next = 0;
        // A polygon's links form a chain through its tile's links array that ends at DT_NULL_LINK.
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
            dtPolyRef nb = tile->links[i].ref;
            const dtMeshTile* nbTile = nullptr;
            const dtPoly* nbPoly = nullptr;
            // Applies the same flags as the queries, so the walk does not enter a polygon they
            // would refuse.
            if (!nb || dtStatusFailed(nav->getTileAndPolyByRef(nb, &nbTile, &nbPoly)) ||
                (nbPoly->flags & filter.getIncludeFlags()) == 0 || (nbPoly->flags & filter.getExcludeFlags()) != 0)
                continue;
            if (dtStatusFailed(query->closestPointOnPoly(nb, t, pt, nullptr))) continue;
            float d = dtVdistSqr(pt, t);
            // Polygons sharing an edge can have the same closest point. Asking for a real gain
            // keeps rounding from sending the walk back and forth between them.
            if (d + 1e-6f < best) {
                best = d;
                next = nb;
                closest = {pt[0], pt[1], pt[2]};
            }
        }
        if (!next) break;
        from = next;
    }
    return from;
}

}  // namespace eng::navdetail
