#pragma once

namespace RKGame {

/// Registers the UI framework's components (canvas root, depth, pointer widgets, input hub, visual widgets, themes, localised images) so that
/// prefabs and scenes can name them; safe to call again.
void RegisterUiFrameworkTypes();

}  // namespace RKGame
