/*
 * Searches PATH for xdg-open, starts it as a child process, and routes the activity's and the
 * engine's open requests to it. The search is repeated for each request, so a changed PATH takes
 * effect at once. Install sets both handlers and Remove clears both.
 */
#include "host/SystemOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <thread>

#include "android/HostActivity.h"
#include "engine/Log.h"
#include "engine/Player.h"

extern char** environ;

namespace host {

std::string FindDesktopOpener() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // Empty entries are passed over: "/usr/bin::/bin" tries two folders.
        if (dir.empty()) continue;
        std::string candidate = std::string(dir) + "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool OpenWithDesktop(const std::string& address) {
    const std::string opener = FindDesktopOpener();
    if (opener.empty() || address.empty()) return false;
    // argv wants writable characters, hence these local copies.
    std::string arg0 = "xdg-open", arg1 = address;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // Reaped aside: the opener may wait for the browser it starts.
    std::thread([pid] {
        int status = 0;
        // Without this wait the finished child would stay a zombie.
        waitpid(pid, &status, 0);
    }).detach();
    // True means only that the opener started, not that a page appeared.
    return true;
}

void InstallDesktopOpener() {
    eng::java::HostActivity::SetSystemOpener(OpenWithDesktop);
    eng::Application::SetOpenURLHandler([](std::string_view url) {
        if (!OpenWithDesktop(std::string(url)))
            eng::Debug::LogWarning(std::string("No desktop opener for ").append(url.substr(0, url.find('?'))));
    });
}

void RemoveDesktopOpener() {
    eng::java::HostActivity::SetSystemOpener(nullptr);
    eng::Application::SetOpenURLHandler(nullptr);
}

}  // namespace host
