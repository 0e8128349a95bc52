#pragma once

namespace RKGame {

/// Registers the component types of the characters and the touch input.
void RegisterActorTypes();

}  // namespace RKGame
