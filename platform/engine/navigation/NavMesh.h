#pragma once
// The walkable mesh of a level: what it is built from, the per-player world that owns it, and the
// queries agents and game code run on it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Player.h"

namespace eng {

class NavMeshAgent;
class Transform;
namespace navdetail {
class MeshData;
}

/// A box in world space: `center` and `size` in the box's own frame, placed by `toWorld`
/// (identity for an axis-aligned box).
struct NavMeshBox {
    Vector3 center;
    Vector3 size{1, 1, 1};
    Matrix4x4 toWorld;

    static NavMeshBox Axis(Vector3 center, Vector3 size);
    static NavMeshBox Oriented(Vector3 center, Vector3 size, Quaternion rotation);
    /// A box in the local space of `t`, following its position, rotation and scale.
    static NavMeshBox OfTransform(const Transform& t, Vector3 localCenter = {}, Vector3 localSize = {1, 1, 1});
    /// The eight corners in world space.
    void Corners(Vector3 out[8]) const;
};

/// World-space triangles; either winding counts as walkable when the slope allows.
struct NavMeshTriangles {
    std::vector<Vector3> vertices;
    std::vector<int> indices;  ///< three per triangle
};

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;  ///< degrees
    float cellSize = 0.2f;     ///< horizontal voxel size; smaller is finer and slower
    float cellHeight = 0.1f;
};

struct NavMeshBuildInput {
    NavMeshBuildSettings settings;
    std::vector<NavMeshBox> groundBoxes;  ///< their tops (and any gentle face) are walked on
    std::vector<NavMeshTriangles> groundMeshes;
    std::vector<NavMeshBox> obstacles;  ///< nothing walks through or on them
    /// Also take every active NavMeshBoxSource in the loaded scenes at each build.
    bool includeSceneSources = true;
    /// Where built meshes are kept between runs, by their input (empty: only for this process). A later
    /// run with the same input loads the mesh instead of building it again.
    std::filesystem::path storeFolder;
};

struct NavMeshHit {
    Vector3 position;
    float distance = 0;
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
    std::vector<Vector3> corners;  ///< start, turning points, end
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    float Length() const;
};

/// The player's navigation mesh, rebuilt whenever the level's layout changes.
class NavigationWorld : public PlayerService {
public:
    NavigationWorld();
    ~NavigationWorld() override;

    /// Builds from `input` and keeps it for Rebuild. On failure the previous mesh and input stay.
    bool Build(const NavMeshBuildInput& input);
    /// Builds again from the stored input (and the scene's sources), then re-plans every agent.
    bool Rebuild();
    /// Drops the mesh; agents lose their paths.
    void Clear();

    NavMeshBuildInput& input() { return input_; }
    const NavMeshBuildInput& input() const { return input_; }
    bool hasMesh() const;
    int polygonCount() const;
    int buildCount() const { return buildCount_; }

    /// The nearest point of the mesh within `maxDistance` of `point`.
    bool SamplePosition(Vector3 point, float maxDistance, NavMeshHit& hit) const;
    /// A path from near `from` toward `to`. A target off the mesh or out of reach gives a partial path
    /// to the nearest reachable point; false (and an invalid path) when `from` is not on the mesh.
    bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const;

    /// Every NavMeshBoxSource that is active in the loaded scenes, added to `into`.
    static void CollectSceneSources(NavMeshBuildInput& into);

    /// Forgets the meshes this process built, as a new run would start.
    static void ForgetBuiltMeshesForTest();
    /// Takes the mesh of a kept file's contents as a later run would load it, without building; false
    /// (logged) when the file is damaged. For the fuzz target.
    bool LoadKeptForTest(std::string_view file);
    /// A kept file around `body`: all after its first line but the closing hash.
    static std::string SealKeptForTest(std::string_view body);

    // Agents register while enabled so a rebuild can re-plan them.
    void AddAgent(NavMeshAgent* agent);
    void RemoveAgent(NavMeshAgent* agent);

private:
    bool BuildFrom(const NavMeshBuildInput& input);

    NavMeshBuildInput input_;
    std::unique_ptr<navdetail::MeshData> mesh_;
    std::vector<NavMeshAgent*> agents_;
    int buildCount_ = 0;
};

/// Queries on the current player's mesh.
class NavMesh {
public:
    static bool SamplePosition(Vector3 point, float maxDistance, NavMeshHit& hit);
    static bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path);
    static NavigationWorld* World();  ///< nullptr when no player runs
};

}  // namespace eng
