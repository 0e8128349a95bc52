// Process start to the first playable frame of the headless executable, for a returning player whose
// record is on floor 10: the dynamic loader, the tables, the launch procedures and the floor's scenery,
// all of it timed from outside the process. The executable steps the launch bar's seconds in a few large
// frames, so the figure is the work of starting, not the bar's show. One untimed start on floor 10 comes
// first: what a start keeps for the next (the floor's navmesh) is there, as for any returning player.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "BenchPlayer.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "framework/SettingComponent.h"
#include "game/App.h"
#include "shell/GameEntry.h"
#include "world/GameManager.h"

extern char** environ;

namespace {

constexpr int kFloor = 10;

/// A first start that agrees to the terms and leaves the record on `level`.
bool PrepareReturningPlayer(const std::filesystem::path& user, int level) {
    eng::Player player(PackagedGameOptions(user));
    if (!RKGame::App::Launch()) return false;
    auto playing = [] {
        RKGame::GameManager* gm = RKGame::GameManager::Instance();
        return gm && gm->currentLevelNumber() > 0 && gm->gameState() == RKGame::GameState::Playing;
    };
    for (int i = 0; i < 600 && !playing(); ++i) {
        player.Frame(0.1f);
        if (auto* setting = RKGame::GameEntry::Setting(); setting && !setting->GetBool("EULA"))
            setting->SetBool("EULA", true);
    }
    RKGame::UserProxy* record = RKGame::ProxyManager::UserProxy();
    if (!playing() || !record) return false;
    record->SetLevel(level);
    player.Quit();  // flushes the record
    return true;
}

/// Starts the executable and returns the seconds until it says the floor is playable; -1 on failure.
double TimeToPlayable(const std::filesystem::path& user, std::string& said) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string exe = TW_BOOT_EXE, userDir = user.string();
    char* argv[] = {exe.data(), const_cast<char*>("--user-dir"), userDir.data(), const_cast<char*>("--until-playable"),
                    nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double seconds = -1;
    said.clear();
    if (spawned == 0) {
        char buf[512];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
            said.append(buf, static_cast<size_t>(n));
            if (seconds < 0 && said.find("playable after") != std::string::npos)
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) seconds = -1;
    }
    close(out[0]);
    return seconds;
}

void BM_BootToPlayable(benchmark::State& state) {
    const BenchDir userDir("boot");
    const std::filesystem::path& user = userDir.path();
    eng::Debug::SetEchoToStderr(false);
    if (!PrepareReturningPlayer(user, kFloor)) {
        state.SkipWithError("the first start did not reach play");
    } else {
        const std::string floor = "floor " + std::to_string(kFloor) + " playable";
        std::string said;
        if (TimeToPlayable(user, said) < 0)
            state.SkipWithError(("the first start on floor 10 failed: " + said).c_str());
        for (auto _ : state) {
            const double seconds = TimeToPlayable(user, said);
            if (seconds < 0 || said.find(floor) == std::string::npos) {
                state.SkipWithError(("the executable did not reach play on floor 10: " + said).c_str());
                break;
            }
            state.SetIterationTime(seconds);
        }
    }
}
BENCHMARK(BM_BootToPlayable)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
