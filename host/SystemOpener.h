#pragma once
// Opens a web page or a "mailto:" address with the desktop's opener (xdg-open), run without a shell
// with the address as its one argument.
#include <string>

namespace host {

/// The opener on PATH, or empty when there is none.
std::string FindDesktopOpener();
/// Starts the opener on `address` without waiting for it; false when there is no opener or it
/// cannot start.
bool OpenWithDesktop(const std::string& address);
/// Hands the host activity's view intents and the engine's OpenURL to OpenWithDesktop.
void InstallDesktopOpener();
void RemoveDesktopOpener();

}  // namespace host
