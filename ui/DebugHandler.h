#pragma once
// The debug console's handler. Only the start-up's call and the switch the main screen follows exist so far.
#include "engine/ui/UiEvent.h"
#include "shell/Singleton.h"

namespace RKGame {

class DebugHandler : public Singleton<DebugHandler> {
public:
    /// Asks for the console's remote configuration; there is none.
    void RequestConfig() {}

    /// Off in shipped builds; nothing turns it on.
    bool EnableDebug = false;
    /// Raised with the new value when the switch changes.
    eng::UiEvent<bool> OnDebugSwitchChange;
};

}  // namespace RKGame
