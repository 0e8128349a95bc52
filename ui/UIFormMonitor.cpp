#include "ui/UIFormMonitor.h"

#include "shell/Constant.h"

namespace RKGame {

void UIFormMonitor::Init() {
    EventManager& bus = EventManager::Instance();
    const EventManager::EventDelegate open(this, &UIFormMonitor::OnFormOpen);
    const EventManager::EventDelegate close(this, &UIFormMonitor::OnFormClose);
    // Asking the bus, not a flag: the bus may have been made afresh since the last call.
    if (!bus.HasListener(Constant::Event::UGUIFormOpen, open))
        bus.AddEventListener(Constant::Event::UGUIFormOpen, open);
    if (!bus.HasListener(Constant::Event::UGUIFormClose, close))
        bus.AddEventListener(Constant::Event::UGUIFormClose, close);
}

void UIFormMonitor::OnFormOpen(const EventArgs& args) {
    if (args.empty()) return;
    [[maybe_unused]] const std::any& formId = args[0];
}

void UIFormMonitor::OnFormClose(const EventArgs& args) {
    if (args.empty()) return;
    [[maybe_unused]] const std::any& formId = args[0];
}

}  // namespace RKGame
