#pragma once

namespace RKGame {

/// Registers the factory world's component types so scenes and prefabs can name them.
void RegisterWorldTypes();

}  // namespace RKGame
