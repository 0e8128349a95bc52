#pragma once

namespace RKGame {

/// Registers every component type of the game's UI so that prefabs and scenes can name them.
void RegisterGameUiTypes();

}  // namespace RKGame
