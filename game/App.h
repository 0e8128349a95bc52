#pragma once
// The application's entry: every module's types, the loaders and helpers the framework takes from
// the game, and the launch scene.
#include <string_view>

namespace eng {
class Scene;
}

namespace RKGame {

class App {
public:
    static constexpr std::string_view LaunchSceneName = "LoadingScene";

    /// Registers every component, procedure, row and helper type of the game; safe to call again.
    static void RegisterTypes();
    /// Registers the types and loads the launch scene into the current player (replacing every
    /// scene); null, after the engine's error, when the scene file does not load.
    static eng::Scene* Launch();
    /// Puts the game's table, configuration and dictionary readers on the framework components and
    /// points the sound and remote-configuration lookups at the game's tables. The entry object
    /// calls it when it starts.
    static void InstallHelpers();
    /// Forgets the process-wide state a run leaves behind (the asset table, the sound state, the
    /// file log), so another player can start cleanly. The entry object calls it when it goes.
    static void Shutdown();
};

}  // namespace RKGame
