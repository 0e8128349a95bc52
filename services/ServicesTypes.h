#pragma once

namespace RKGame {

/// Registers the host's receivers and the vibration manager.
void RegisterServiceTypes();

}  // namespace RKGame
