// Floor 1 from a fresh install, headless, played by the floor bot with touches only at a fixed frame of
// 1/45 s, up to the second floor: game seconds played per wall-clock second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchPlayer.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "game/App.h"
#include "support/FloorBot.h"

namespace {

bool OnFloorTwo() {
    RKGame::GameManager* gm = RKGame::GameManager::Instance();
    return gm && gm->currentLevelNumber() == 2 && gm->gameState() == RKGame::GameState::Playing;
}

void BM_PlaythroughFloor1(benchmark::State& state) {
    eng::Debug::SetEchoToStderr(false);
    double played = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            const BenchDir user("playthrough");
            eng::Player player(PackagedGameOptions(user.path()));
            test::FloorBot bot;
            bot.MakeRepeatable();
            bot.settleSdkEachFrame = false;  // the first floor shows no ads; the game runs as it would
            std::string failure = RKGame::App::Launch() ? bot.TapPlayAndWaitForTheFloor() : "the game did not launch";
            const double start = eng::Time::time();
            state.ResumeTiming();
            if (failure.empty() && !bot.PlayUntil(OnFloorTwo)) failure = "floor 1 was not finished: " + bot.Report();
            state.PauseTiming();
            played += eng::Time::time() - start;
            ++runs;
            if (!failure.empty()) state.SkipWithError(failure.c_str());
        }
        state.ResumeTiming();
        if (state.error_occurred()) break;
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
    state.counters["floor_game_s"] = runs ? played / runs : 0;
}
BENCHMARK(BM_PlaythroughFloor1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
