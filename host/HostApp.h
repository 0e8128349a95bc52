#pragma once
// The desktop host: starts the game on a player, runs its frames at the frame rate the game sets,
// draws each frame in the render phase, feeds the window's input and lifecycle to the engine and
// runs the scripted actions of the command line.
#include <filesystem>
#include <memory>
#include <string>

#include "host/HostOptions.h"

namespace host {

/// Exit codes beyond 0 (done) and 1 (could not start).
enum HostExit { kExitUsage = 2, kExitMarkMissed = 3, kExitTargetMissing = 4, kExitWriteFailed = 5 };

struct HostStats {
    int frames = 0;
    double updateCpuMs = 0;  ///< the game's part of each frame (CPU time of the main thread)
    double collectMs = 0;    ///< gathering what to draw
    double glMs = 0;         ///< issuing and finishing the OpenGL work
};

class HostApp {
public:
    /// `assetsRoot` holds Resources/ and Scenes/ (the build's Assets/GameMain).
    HostApp(HostOptions options, std::filesystem::path assetsRoot);
    ~HostApp();
    HostApp(const HostApp&) = delete;
    HostApp& operator=(const HostApp&) = delete;

    /// Runs until the window closes, the game quits or the command line's frames are done.
    int Run();
    const HostStats& stats() const { return stats_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    HostStats stats_;
};

}  // namespace host
