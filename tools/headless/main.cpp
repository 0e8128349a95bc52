// Runs the game without a window for a number of frames at the target frame rate. It links none of the
// window's libraries, so it starts as fast as the game can.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Player.h"
#include "engine/QuitSignals.h"
#include "framework/Procedure.h"
#include "framework/TypeName.h"
#include "game/App.h"
#include "shell/GameEntry.h"
#include "world/GameManager.h"

namespace {

constexpr float kStartFrameSeconds = 0.3f;

/// The first frame a player can play: a floor is up and waits for the boss.
bool Playable() {
    RKGame::GameManager* gm = RKGame::GameManager::Instance();
    return gm && gm->currentLevelNumber() > 0 && gm->gameState() == RKGame::GameState::Playing;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 450;
    bool untilPlayable = false;
    eng::PlayerOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--user-dir") == 0 && i + 1 < argc)
            options.userDataDir = argv[++i];
        else if (std::strcmp(argv[i], "--until-playable") == 0)
            untilPlayable = true;
        else if (std::strcmp(argv[i], "--headless") == 0)
            continue;
        else {
            std::fprintf(stderr, "usage: %s [--frames N] [--user-dir DIR] [--until-playable]\n", argv[0]);
            return 2;
        }
    }
    std::string exe = argv[0];
    auto dir = std::filesystem::absolute(exe).parent_path().parent_path();  // the build folder
    options.resourcesRoot = dir / "Assets/GameMain/Resources";
    options.scenesRoot = dir / "Assets/GameMain/Scenes";
    eng::Player player(options);
    if (!RKGame::App::Launch()) {
        std::fprintf(stderr, "headless player: the launch scene did not load\n");
        return 1;
    }
    eng::QuitSignals::Install();
    int ran = 0;
    for (; ran < frames && !player.quitRequested() && !eng::QuitSignals::Raised(); ++ran) {
        // Timing a start, the launch bar's seconds pass in a few large frames: the work is what counts.
        if (untilPlayable)
            player.Frame(kStartFrameSeconds);
        else
            player.Frame();
        if (untilPlayable && Playable()) {
            // Said at once: whoever timed the start stops the clock here, not after the quit.
            std::printf("headless player: floor %d playable after %d frames\n",
                        RKGame::GameManager::Instance()->currentLevelNumber(), ran + 1);
            std::fflush(stdout);
            ++ran;
            break;
        }
    }
    player.Quit();
    std::string procedure = "none";
    if (auto* procedures = RKGame::GameEntry::Procedure())
        if (auto* current = procedures->CurrentProcedure()) procedure = gf::TypeName(typeid(*current));
    std::printf("headless player: ran %d frames (%.1f s of game time), procedure %s\n", ran, eng::Time::time(),
                procedure.c_str());
    return untilPlayable && !Playable() ? 1 : 0;
}
