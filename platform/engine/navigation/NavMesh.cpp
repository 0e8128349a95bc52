/*
 * Builds the walkable mesh a player's agents move on, and answers nearest-point and path queries
 * against it. A build makes the new mesh aside, swaps it in only on success and then has the
 * registered agents plan again. A path query snaps both ends to polygons, searches a chain of
 * polygons between them and straightens that into corners. World and agents hold plain pointers to
 * each other, so whichever goes first has to cut the link. The static calls at the end forward to
 * the current player's world and fail when no player runs.
 */
#include "engine/navigation/NavMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/navigation/MeshData.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBoxSource.h"

namespace eng {
namespace {

// Capacities of the polygon chain and of the corner list, both stack arrays in CalculatePath. A
// path that overflows either one is cut short and reported as partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---- boxes and paths ----

NavMeshBox NavMeshBox::Axis(Vector3 center, Vector3 size) { return {center, size, Matrix4x4::identity()}; }

// The center goes into the matrix while the box's own center stays zero, so the rotation turns the
// box about its middle and not about the world origin.
NavMeshBox NavMeshBox::Oriented(Vector3 center, Vector3 size, Quaternion rotation) {
    return {{}, size, Matrix4x4::TRS(center, rotation, Vector3::one())};
}

NavMeshBox NavMeshBox::OfTransform(const Transform& t, Vector3 localCenter, Vector3 localSize) {
    return {localCenter, localSize, t.localToWorldMatrix()};
}

void NavMeshBox::Corners(Vector3 out[8]) const {
    // Sizes count by magnitude, so a negative one spans the same box.
    Vector3 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of `i` choose the sign on x, y and z: i = 5 gives +x, -y, +z.
        Vector3 local{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
        out[i] = toWorld.MultiplyPoint3x4(center + local);
    }
}

float NavMeshPath::Length() const {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += Vector3::Distance(corners[i - 1], corners[i]);
    return d;
}

// ---- the world ----

NavigationWorld::NavigationWorld() = default;

NavigationWorld::~NavigationWorld() {
    // Agents may outlive the world. With a null pointer their OnDisable and destructor skip
    // RemoveAgent instead of reaching into a destroyed object.
    for (NavMeshAgent* a : agents_) a->world_ = nullptr;
}

bool NavigationWorld::Build(const NavMeshBuildInput& input) {
    if (!BuildFrom(input)) return false;
    // Stores the caller's input, not the copy with scene boxes added, so each Rebuild collects
    // those afresh instead of piling them up.
    input_ = input;
    return true;
}

bool NavigationWorld::Rebuild() { return BuildFrom(input_); }

bool NavigationWorld::BuildFrom(const NavMeshBuildInput& input) {
    const NavMeshBuildInput* source = &input;
    NavMeshBuildInput withScene;
    if (input.includeSceneSources) {
        withScene = input;
        CollectSceneSources(withScene);
        source = &withScene;
    }
    std::string problems;
    std::unique_ptr<navdetail::MeshData> built = navdetail::MeshData::Build(*source, problems);
    if (!built) {
        Debug::LogError("Navigation mesh build failed, the previous mesh stays: " + problems);
        return false;
    }
    if (!problems.empty()) Debug::LogWarning("Navigation mesh built with problems: " + problems);
    // The new mesh must be in place before the agents re-plan, because Replan queries `mesh_`. The
    // old mesh is freed here.
    mesh_ = std::move(built);
    ++buildCount_;
    auto agents = agents_;  // re-planning must not see the list change under it
    for (NavMeshAgent* a : agents) a->Replan();
    return true;
}

void NavigationWorld::ForgetBuiltMeshesForTest() { navdetail::MeshData::ForgetBuilt(); }

bool NavigationWorld::LoadKeptForTest(std::string_view file) {
    std::string problem;
    std::unique_ptr<navdetail::MeshData> loaded = navdetail::MeshData::FromKept(file, problem);
    if (!loaded) {
        Debug::LogWarning("NavMesh: the kept mesh is damaged (" + problem + ")");
        return false;
    }
    // Swaps the mesh alone: the build count stays and registered agents are not asked to re-plan.
    mesh_ = std::move(loaded);
    return true;
}

std::string NavigationWorld::SealKeptForTest(std::string_view body) { return navdetail::MeshData::SealKept(body); }

void NavigationWorld::Clear() {
    mesh_.reset();
    auto agents = agents_;
    // Without a mesh planning fails, so agents under way lose their path but keep their
    // destination; the next successful build sets them walking again.
    for (NavMeshAgent* a : agents) a->Replan();
}

bool NavigationWorld::hasMesh() const { return mesh_ != nullptr; }
int NavigationWorld::polygonCount() const { return mesh_ ? mesh_->polygons : 0; }

void NavigationWorld::AddAgent(NavMeshAgent* agent) {
    // A repeated registration is ignored, so an agent is re-planned once per build.
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
}

void NavigationWorld::RemoveAgent(NavMeshAgent* agent) { std::erase(agents_, agent); }

void NavigationWorld::CollectSceneSources(NavMeshBuildInput& into) {
    Player* player = Player::Current();
    if (!player) return;
    std::vector<Scene*> scenes;
    for (auto& s : player->scenes())
        if (s->isLoaded()) scenes.push_back(s.get());
    // Joins without the loaded test above; the loop below skips it when it is null.
    scenes.push_back(player->persistentScene());
    for (Scene* scene : scenes) {
        if (!scene) continue;
        for (GameObject* root : scene->GetRootGameObjects())
            for (NavMeshBoxSource* src : root->GetComponentsInChildren<NavMeshBoxSource>()) {
                if (!src->enabled()) continue;
                (src->obstacle() ? into.obstacles : into.groundBoxes).push_back(src->WorldBox());
            }
    }
}

bool NavigationWorld::SamplePosition(Vector3 point, float maxDistance, NavMeshHit& hit) const {
    hit = NavMeshHit{};
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (!mesh_ || !Finite(point) || !(maxDistance > 0)) return false;
    float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    dtPolyRef ref = 0;
    Vector3 onMesh;
    if (!mesh_->FindNearest(point, {reach, reach, reach}, ref, onMesh)) return false;
    float d = Vector3::Distance(point, onMesh);
    // The search area is a box whose corners lie beyond the reach: with a reach of 2, a point
    // offset by 1.5 in x and z is found but is 2.12 away, so it is refused.
    if (d > reach) return false;
    hit = {onMesh, d, true};
    return true;
}

bool NavigationWorld::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
    path.ClearCorners();
    if (!mesh_) return false;
    if (!Finite(from) || !Finite(to)) {
        Debug::LogWarning("Navigation path asked between non-finite points");
        return false;
    }
    const navdetail::MeshData& m = *mesh_;
    const NavMeshBuildSettings& s = m.settings;
    // How far sideways the start may be off the mesh: 1 for a radius of 0.5, 1.6 for a radius of
    // 0.8. The target has no such limit, since its search widens over the whole mesh.
    const float near = std::max(1.0f, 2.0f * s.agentRadius);
    dtPolyRef startRef = 0, endRef = 0;
    Vector3 start, end;
    if (!m.FindNearest(from, {near, s.agentHeight, near}, startRef, start)) return false;
    if (!m.FindNearestAnywhere(to, endRef, end)) return false;

    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    float startPt[3] = {start.x, start.y, start.z}, endPt[3] = {end.x, end.y, end.z};
    dtStatus st = m.query->findPath(startRef, endRef, startPt, endPt, &m.filter, polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(st) || polyCount == 0) return false;
    // When the target cannot be reached, Detour still succeeds with a chain toward it, so the last
    // polygon tells whether it got there.
    bool reached = polys[polyCount - 1] == endRef;
    if (!reached) {
        // The search stops at a polygon that is only roughly nearest; walk on to the closest one.
        Vector3 closest;
        dtPolyRef best = m.NearestConnected(polys[polyCount - 1], to, closest);
        if (!best) return false;
        // The chain has to end in the polygon that holds the new end point, so a different polygon
        // needs a second search; otherwise the first chain is reused.
        if (best != polys[polyCount - 1]) {
            float closestPt[3] = {closest.x, closest.y, closest.z};
            st = m.query->findPath(startRef, best, startPt, closestPt, &m.filter, polys, &polyCount, kMaxPathPolys);
            if (dtStatusFailed(st) || polyCount == 0) return false;
        }
        endPt[0] = closest.x, endPt[1] = closest.y, endPt[2] = closest.z;
    }

    float corners[kMaxCorners * 3];
    int cornerCount = 0;
    dtStatus sst = m.query->findStraightPath(startPt, endPt, polys, polyCount, corners, nullptr, nullptr, &cornerCount,
                                             kMaxCorners);
    if (dtStatusFailed(sst) || cornerCount == 0) return false;
    path.corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        path.corners.push_back({corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]});

    // Complete only when the path ends where it was asked to, not at the mesh's edge nearest to it.
    Vector3 last = path.corners.back();
    float dx = last.x - to.x, dz = last.z - to.z;
    // With a cell size of 0.2, an end 0.15 off in x and 0.1 in z passes (0.0325 against 0.04),
    // while 0.2 and 0.1 does not (0.05). Height may differ by as much as the agent is tall.
    bool atTarget = dx * dx + dz * dz <= s.cellSize * s.cellSize && std::fabs(last.y - to.y) <= s.agentHeight;
    // Detour reports a full buffer as a detail bit on a successful status, so the failure tests
    // above do not catch it.
    bool truncated = dtStatusDetail(sst, DT_BUFFER_TOO_SMALL) || dtStatusDetail(st, DT_BUFFER_TOO_SMALL);
    path.status = reached && atTarget && !truncated ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

// ---- queries on the current player's mesh ----

NavigationWorld* NavMesh::World() {
    Player* p = Player::Current();
    return p ? &p->Service<NavigationWorld>() : nullptr;
}

bool NavMesh::SamplePosition(Vector3 point, float maxDistance, NavMeshHit& hit) {
    NavigationWorld* w = World();
    if (!w) {
        // Resets the result here too, so a caller never reads a hit left from an earlier query.
        hit = NavMeshHit{};
        return false;
    }
    return w->SamplePosition(point, maxDistance, hit);
}

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) {
    NavigationWorld* w = World();
    if (!w) {
        path.ClearCorners();
        return false;
    }
    return w->CalculatePath(from, to, path);
}

}  // namespace eng
