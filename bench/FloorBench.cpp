// One frame of a packaged floor, headless, with every building unlocked, the workers kept awake, every
// porter hired, the overseers on patrol and the belts loaded with goods: floor 3, the busiest of the
// first three, and floor 10, the busiest of all.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "BenchPlayer.h"
#include "BusyFloor.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/physics/Physics.h"
#include "world/GameManager.h"

namespace {

void BM_FloorFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    std::random_device rd;
    const auto user = std::filesystem::temp_directory_path() / ("tarnwick-floor-" + std::to_string(rd()));
    eng::Debug::SetEchoToStderr(false);
    {
        eng::Player player(PackagedGameOptions(user));
        if (!busyfloor::BuildBusyFloor(player, level)) {
            state.SkipWithError("the floor did not come up");
        } else if (RKGame::GameManager::Instance()->currentLevelNumber() != level) {
            state.SkipWithError("the floor is not packaged");
        } else {
            const size_t riding = busyfloor::RidingItems();
            const size_t porters = busyfloor::HiredPorters();
            size_t patrolling = busyfloor::StartPatrols();
            for (auto _ : state) {
                player.Frame(busyfloor::kFrame);
                // A patrol lasts minutes of game time; the overseer goes out again once back on its pad.
                if ((state.iterations() & 255) == 0) busyfloor::StartPatrols();
            }
            state.counters["buildings"] = static_cast<double>(RKGame::GameManager::Instance()->buildings().size());
            state.counters["riding"] = static_cast<double>(riding);
            state.counters["porters"] = static_cast<double>(porters);
            state.counters["patrolling"] = static_cast<double>(patrolling);
            // Coins piling up in the treasuries make the contact search the cost that grows.
            auto& physics = player.Service<eng::PhysicsWorld>();
            state.counters["colliders"] = static_cast<double>(physics.colliderCount());
            state.counters["contacts"] = static_cast<double>(physics.contactCount());
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(user, ec);
}
BENCHMARK(BM_FloorFrame)->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
