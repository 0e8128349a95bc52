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
    /// Registers the types, makes the managers (StartServices) and loads the launch scene into the
    /// current player (replacing every scene); null, after the engine's error, when the scene file
    /// does not load.
    static eng::Scene* Launch();
    /// Puts the game's table, configuration and dictionary readers on the framework components and
    /// points the sound and remote-configuration lookups at the game's tables. The entry object
    /// calls it when it starts.
    static void InstallHelpers();
    /// Makes every manager, registry and the record proxies' owner on the current player, once, in
    /// the order written in App.cpp; the player destroys them in the reverse order when it goes.
    /// Launch calls it; a second call keeps what is there.
    static void StartServices();
    /// Saves what is still waiting to be saved. The entry object calls it when it goes; the managers
    /// and everything the helpers installed go with the player.
    static void Shutdown();
};

}  // namespace RKGame
