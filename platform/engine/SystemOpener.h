#pragma once
// Hands an address to the desktop: web pages, "mailto:" addresses and the system pages the
// simulated host opens. Every address is recorded (tests read it); only once the desktop host has
// switched the desktop on does it also go to `xdg-open`, when that is on the PATH.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SystemOpener {
public:
    /// Records the address and, with the desktop on, starts `xdg-open ADDRESS` (no shell, the address
    /// one argument; the child is reaped on a thread of its own). Logs show the address without its
    /// query. False, with an error, for an empty
    /// address or one that `xdg-open` would take for an option, and when the opener cannot start.
    static bool Open(std::string_view address);
    /// Every address handed over, oldest first (the latest 256).
    static std::vector<std::string> Opened();
    /// The desktop host switches the desktop on; tests and the headless player leave it off.
    static void UseDesktop(bool on);
    static bool DesktopOn();
    /// Forgets what was opened and switches the desktop off (tests).
    static void Reset();
};

}  // namespace eng
