// One frame of a packaged floor, headless, with every building unlocked, the workers kept awake, every
// porter hired, the overseers on patrol, the belts loaded with goods and the coin piles filled: floor 3,
// the busiest of the first three, and floor 10, the busiest of all, with about 50 and 500 coins piled and
// with full piles. The piles are filled before the clock starts, so each figure is a steady state.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchPlayer.h"
#include "BusyFloor.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/physics/Physics.h"
#include "world/GameManager.h"

namespace {

constexpr int kFullPiles = -1;

void BM_FloorFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const int pile = static_cast<int>(state.range(1));
    const BenchDir userDir("floor");
    const std::filesystem::path& user = userDir.path();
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
            const size_t piled = busyfloor::FillPiles(player, pile);
            const size_t patrolling = busyfloor::StartPatrols();
            auto& physics = player.Service<eng::PhysicsWorld>();
            const size_t colliders = physics.colliderCount();
            int64_t frame = 0;
            double awake = 0;
            for (auto _ : state) {
                player.Frame(busyfloor::kFrame);
                awake += static_cast<double>(physics.awakeCount());
                // A patrol lasts minutes of game time; the overseer goes out again once back on its pad.
                if ((++frame & 255) == 0) busyfloor::StartPatrols();
            }
            state.counters["buildings"] = static_cast<double>(RKGame::GameManager::Instance()->buildings().size());
            state.counters["riding"] = static_cast<double>(riding);
            state.counters["porters"] = static_cast<double>(porters);
            state.counters["patrolling"] = static_cast<double>(patrolling);
            // The piles and the colliders as the clock started and as it stopped: a steady state keeps them.
            state.counters["piled"] = static_cast<double>(piled);
            state.counters["piled_end"] = static_cast<double>(busyfloor::PileCoins());
            state.counters["colliders"] = static_cast<double>(colliders);
            state.counters["colliders_end"] = static_cast<double>(physics.colliderCount());
            state.counters["contacts"] = static_cast<double>(physics.contactCount());
            // Colliders the step still looks at, on average: the rest lie still out of it.
            state.counters["awake"] = frame > 0 ? awake / static_cast<double>(frame) : 0;
        }
    }
}
BENCHMARK(BM_FloorFrame)
    ->ArgNames({"floor", "pile"})
    ->Args({3, kFullPiles})
    ->Args({10, 50})
    ->Args({10, 500})
    ->Args({10, kFullPiles})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
