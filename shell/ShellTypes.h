#pragma once

namespace RKGame {

/// Registers the shell's component types, pools, assets and log helper so that the launch scene can
/// name them; safe to call again.
void RegisterShellTypes();

}  // namespace RKGame
