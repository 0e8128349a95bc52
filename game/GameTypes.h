#pragma once

namespace RKGame {

/// Registers the procedures and the launch page, and installs the lifecycle hub the entry object
/// calls; safe to call again.
void RegisterGameTypes();

}  // namespace RKGame
