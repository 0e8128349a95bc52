// Wall time from creating the player to the first frame of the playing procedure, headless, for a
// returning player (the launch bar runs at once) stepped with large frames.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchPlayer.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "framework/Procedure.h"
#include "framework/SettingComponent.h"
#include "game/App.h"
#include "shell/GameEntry.h"
#include "game/ProcedureTarnwick.h"

namespace {

constexpr float kFrame = 0.3f;  // game seconds per frame: the bar's 4 s pass in a few frames
constexpr int kMaxFrames = 400;

bool InPlay() {
    auto* procedures = RKGame::GameEntry::Procedure();
    return procedures && dynamic_cast<RKGame::ProcedureTarnwick*>(procedures->CurrentProcedure());
}

/// Runs one start; false when it never reached play.
bool StartToPlay(const std::filesystem::path& user, bool agree) {
    eng::Player player(PackagedGameOptions(user));
    if (!RKGame::App::Launch()) return false;
    for (int i = 0; i < kMaxFrames && !InPlay(); ++i) {
        player.Frame(kFrame);
        if (agree)
            if (auto* setting = RKGame::GameEntry::Setting(); setting && !setting->GetBool("EULA")) {
                setting->SetBool("EULA", true);
                setting->Save();
            }
    }
    return InPlay();
}

void BM_StartupToPlay(benchmark::State& state) {
    const BenchDir userDir("startup");
    const std::filesystem::path& user = userDir.path();
    eng::Debug::SetEchoToStderr(false);
    // A first run that agrees, so the measured starts are those of a returning player.
    if (!StartToPlay(user, true)) {
        state.SkipWithError("the first start did not reach play");
        return;
    }
    for (auto _ : state)
        if (!StartToPlay(user, false)) {
            state.SkipWithError("a start did not reach play");
            break;
        }
}
BENCHMARK(BM_StartupToPlay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
