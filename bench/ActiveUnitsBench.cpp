// How a frame grows with the units at work: floors 2 to 10 made busy as in FloorBench (every building
// unlocked, workers awake, porters hired, overseers out, belts loaded), with the coin piles held empty
// so only the units differ. N is the workers, porters, overseers and goods riding the belts as the
// clock starts; the fitted slope (the BigO line) is the cost of one more unit per frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchPlayer.h"
#include "BusyFloor.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "world/GameManager.h"
#include "world/Worker.h"

namespace {

size_t Workers() {
    size_t n = 0;
    for (const auto& b : RKGame::GameManager::Instance()->buildings())
        n += dynamic_cast<RKGame::Worker*>(b.get()) != nullptr;
    return n;
}

void BM_ActiveUnits(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const BenchDir userDir("units");
    const std::filesystem::path& user = userDir.path();
    eng::Debug::SetEchoToStderr(false);
    {
        eng::Player player(PackagedGameOptions(user));
        if (!busyfloor::BuildBusyFloor(player, level) ||
            RKGame::GameManager::Instance()->currentLevelNumber() != level) {
            state.SkipWithError("the floor did not come up");
        } else {
            busyfloor::FillPiles(player, 0);
            const size_t workers = Workers(), porters = busyfloor::HiredPorters();
            const size_t patrolling = busyfloor::StartPatrols(), riding = busyfloor::RidingItems();
            const size_t units = workers + porters + patrolling + riding;
            int64_t frame = 0;
            for (auto _ : state) {
                player.Frame(busyfloor::kFrame);
                if ((++frame & 255) == 0) busyfloor::StartPatrols();
            }
            state.SetComplexityN(static_cast<int64_t>(units));
            state.counters["units"] = static_cast<double>(units);
            state.counters["workers"] = static_cast<double>(workers);
            state.counters["porters"] = static_cast<double>(porters);
            state.counters["riding"] = static_cast<double>(riding);
        }
    }
}
BENCHMARK(BM_ActiveUnits)
    ->ArgName("floor")
    ->DenseRange(2, 10, 2)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
