#pragma once
// The built mesh behind NavigationWorld; only the navigation sources include this.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/navigation/NavMesh.h"

namespace eng::navdetail {

class MeshData {
public:
    MeshData() = default;
    ~MeshData();
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;

    /// Runs the voxel pipeline over the input; nullptr with `error` set when nothing usable comes out.
    static std::unique_ptr<MeshData> Build(const NavMeshBuildInput& input, std::string& error);
    static void ForgetBuilt();
    /// The mesh of a kept file's contents, for the input it was kept for, as a later run loads it;
    /// nullptr with `error` saying why when it is damaged.
    static std::unique_ptr<MeshData> FromKept(std::string_view file, std::string& error);
    /// A kept file around `body`: everything after its first line but the closing hash.
    static std::string SealKept(std::string_view body);

    /// The nearest polygon to `p` inside the box of `halfExtents`; false when there is none.
    bool FindNearest(Vector3 p, Vector3 halfExtents, dtPolyRef& ref, Vector3& onMesh) const;
    /// As FindNearest, widening the search until it covers the whole mesh.
    bool FindNearestAnywhere(Vector3 p, dtPolyRef& ref, Vector3& onMesh) const;
    /// From polygon `from`, the connected polygon whose closest point to `target` is nearest.
    dtPolyRef NearestConnected(dtPolyRef from, Vector3 target, Vector3& closest) const;

    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    NavMeshBuildSettings settings;
    Vector3 boundsMin, boundsMax;
    int polygons = 0;
};

}  // namespace eng::navdetail
