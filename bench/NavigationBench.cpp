// Rebuilding the navigation mesh of a 40 x 60 m factory floor with 30 buildings, as happens when a
// building unlocks, and one porter's path across the whole floor on it.
#include <benchmark/benchmark.h>

#include "engine/navigation/NavMesh.h"

using namespace eng;

namespace {

NavMeshBuildInput FactoryFloor() {
    NavMeshBuildInput in;
    in.includeSceneSources = false;
    in.groundBoxes.push_back(NavMeshBox::Axis({0, -0.5f, 0}, {40, 1, 60}));
    // 5 columns x 6 rows, every third one turned; 8 m and 10 m apart leave lanes between them.
    for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 6; ++row) {
            Vector3 center{-16.0f + 8.0f * col, 1.5f, -25.0f + 10.0f * row};
            Vector3 size{3.5f + 0.5f * (row % 2), 3, 4.5f};
            in.obstacles.push_back((col + row) % 3 == 0
                                       ? NavMeshBox::Oriented(center, size, Quaternion::Euler(0, 30, 0))
                                       : NavMeshBox::Axis(center, size));
        }
    return in;
}

void BM_RebuildFactoryFloor(benchmark::State& state) {
    NavMeshBuildInput input = FactoryFloor();
    const Vector3 first = input.obstacles[0].center;
    NavigationWorld world;
    int i = 0;
    for (auto _ : state) {
        // A layout never seen before each time: a mesh already built for a layout is reused.
        input.obstacles[0] =
            NavMeshBox::Axis(first + Vector3{0.001f * static_cast<float>(++i % 1000), 0, 0}, {3.5f, 3, 4.5f});
        bool ok = world.Build(input);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["polygons"] = world.polygonCount();
}
BENCHMARK(BM_RebuildFactoryFloor)->Unit(benchmark::kMillisecond);

// Entering a floor again: the same scenery, so the mesh built the first time is loaded again.
void BM_EnterFloorAgain(benchmark::State& state) {
    const NavMeshBuildInput input = FactoryFloor();
    NavigationWorld world;
    world.Build(input);
    for (auto _ : state) {
        bool ok = world.Build(input);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["polygons"] = world.polygonCount();
}
BENCHMARK(BM_EnterFloorAgain)->Unit(benchmark::kMicrosecond);

void BM_PathAcrossFactoryFloor(benchmark::State& state) {
    NavigationWorld world;
    world.Build(FactoryFloor());
    NavMeshPath path;
    for (auto _ : state) {
        world.CalculatePath({-19, 0, -29}, {19, 0, 29}, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_PathAcrossFactoryFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
