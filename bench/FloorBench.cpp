// One frame of the packaged third floor, headless, with every building unlocked, the workers kept awake
// and the belts loaded with goods: the busiest floor of the first three.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "BenchPlayer.h"
#include "BusyFloor.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "world/GameManager.h"

namespace {

void BM_Floor3Frame(benchmark::State& state) {
    std::random_device rd;
    const auto user = std::filesystem::temp_directory_path() / ("tarnwick-floor-" + std::to_string(rd()));
    eng::Debug::SetEchoToStderr(false);
    {
        eng::Player player(PackagedGameOptions(user));
        if (!busyfloor::BuildBusyFloor(player)) {
            state.SkipWithError("floor 3 did not come up");
        } else {
            const size_t riding = busyfloor::RidingItems();
            for (auto _ : state) player.Frame(busyfloor::kFrame);
            state.counters["buildings"] = static_cast<double>(RKGame::GameManager::Instance()->buildings().size());
            state.counters["riding"] = static_cast<double>(riding);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(user, ec);
}
BENCHMARK(BM_Floor3Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
