#pragma once
// Listens to the form open/close events for the whole process; it takes no action on them.
#include "shell/EventManager.h"
#include "shell/Singleton.h"

namespace RKGame {

class UIFormMonitor : public Singleton<UIFormMonitor> {
public:
    /// Registers the two listeners; a second call adds nothing.
    void Init();

private:
    void OnFormOpen(const EventArgs& args);
    void OnFormClose(const EventArgs& args);
};

}  // namespace RKGame
