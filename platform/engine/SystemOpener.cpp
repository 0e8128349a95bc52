/*
 * Records each accepted address in a bounded list and, when the desktop flag is on, starts
 * xdg-open with it as a child process. The list is guarded by g_mutex, while the flag is atomic
 * and can be read without it. The lock is released before logging and spawning, so a slow start
 * does not hold up readers of the list.
 */
#include "engine/SystemOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/Log.h"

extern char** environ;

namespace eng {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_opened;
std::atomic<bool> g_desktop{false};
constexpr size_t kKept = 256;

// What a log line shows of an address: its query may be a whole mail body.
std::string Shown(std::string_view address) { return std::string(address.substr(0, address.find('?'))); }

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    // Takes one directory per pass: "/usr/bin:/bin" gives "/usr/bin", then "/bin", where no colon
    // is left and the loop ends. Empty entries are skipped.
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) {
            std::error_code ec;
            const auto file = std::filesystem::path(dir) / program;
            if (std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0) return true;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

bool SpawnXdgOpen(const std::string& address) {
    if (!OnPath("xdg-open")) {
        Debug::LogWarning("SystemOpener: no xdg-open on the PATH; " + Shown(address) + " is not opened");
        return false;
    }
    // argv needs writable char pointers, so both strings are held in local copies that outlive the
    // spawn call.
    std::string program = "xdg-open", arg = address;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Debug::LogError("SystemOpener: xdg-open could not start (error " + std::to_string(rc) + ")");
        return false;
    }
    // An exited child stays a zombie until it is waited for. Waiting on a detached thread lets
    // Open return at once, and a wait interrupted by a signal is retried.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

}  // namespace

bool SystemOpener::Open(std::string_view address) {
    if (address.empty()) {
        Debug::LogError("SystemOpener: an empty address is not opened");
        return false;
    }
    // xdg-open reads a leading "-" as one of its options.
    if (address.front() == '-') {
        Debug::LogError("SystemOpener: " + Shown(address) + " looks like an option and is not opened");
        return false;
    }
    std::string text(address);
    {
        std::lock_guard lock(g_mutex);
        // Dropping the front entry before adding keeps the list at 256 or fewer, oldest first.
        if (g_opened.size() >= kKept) g_opened.erase(g_opened.begin());
        g_opened.push_back(text);
    }
    Debug::Log("SystemOpener: " + Shown(text));
    // With the desktop off, recording the address already counts as success.
    return g_desktop ? SpawnXdgOpen(text) : true;
}

std::vector<std::string> SystemOpener::Opened() {
    std::lock_guard lock(g_mutex);
    return g_opened;
}

void SystemOpener::UseDesktop(bool on) { g_desktop = on; }
bool SystemOpener::DesktopOn() { return g_desktop; }

void SystemOpener::Reset() {
    std::lock_guard lock(g_mutex);
    g_opened.clear();
    g_desktop = false;
}

}  // namespace eng
