#pragma once

namespace RKGame {

/// Registers the factory world's component types so scenes and prefabs can name them, and gives the
/// records and the ads the floor they ask for.
void RegisterWorldTypes();

}  // namespace RKGame
