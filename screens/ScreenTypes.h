#pragma once

namespace RKGame {

/// Registers the screens that show the floor (the HUD, the guide, the floor's dialogs) and the
/// carriers they show, and gives the floor its guide form; safe to call again.
void RegisterScreenTypes();

}  // namespace RKGame
