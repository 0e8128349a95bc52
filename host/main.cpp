// The desktop executable: a portrait window that plays the game (or, with --headless, no window).
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/HostApp.h"
#include "host/HostOptions.h"
#include "shell/GameLog.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = host::ParseHostOptions(argc, argv, error);
    if (!options) {
        if (!error.empty()) RKGame::GameLog("tarnwick").Error("{0}", error);
        std::fputs(std::string(host::HostUsage()).c_str(), error.empty() ? stdout : stderr);
        return error.empty() ? 0 : host::kExitUsage;
    }
    // The build puts the packaged game beside the host's folder: <build>/Assets/GameMain.
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv[0]);
    const auto assets = exe.parent_path().parent_path() / "Assets/GameMain";
    int code = host::HostApp(*options, assets).Run();
    SDL_Quit();
    return code;
}
