// Runs the game without a window for a number of frames at the target frame rate.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Player.h"
#include "engine/QuitSignals.h"
#include "framework/Procedure.h"
#include "framework/TypeName.h"
#include "shell/App.h"
#include "shell/GameEntry.h"

int main(int argc, char** argv) {
    int frames = 450;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--headless") == 0) continue;
        else {
            std::fprintf(stderr, "usage: %s [--frames N]\n", argv[0]);
            return 2;
        }
    }
    eng::PlayerOptions options;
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
    for (int i = 0; i < frames && !player.quitRequested() && !eng::QuitSignals::Raised(); ++i) player.Frame();
    player.Quit();
    std::string procedure = "none";
    if (auto* procedures = RKGame::GameEntry::Procedure())
        if (auto* current = procedures->CurrentProcedure()) procedure = gf::TypeName(typeid(*current));
    std::printf("headless player: ran %d frames (%.1f s of game time), procedure %s\n", frames, eng::Time::time(),
                procedure.c_str());
    return 0;
}
