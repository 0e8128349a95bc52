/*
 * Finds an X display once per process and remembers the outcome, failure included. A non-empty
 * DISPLAY is used as it is; otherwise Xvfb is started as a child, and its display name is put into
 * DISPLAY for code that opens windows later. Callers get the name, or an empty string and a
 * reason.
 */
#include "support/VirtualDisplay.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace test {
namespace {

struct Server {
    pid_t pid = -1;
    std::string name;
    std::string error;
    // Runs at exit for the static instance. `pid` is set only for an Xvfb started here, so a
    // display that was already there is left running.
    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Server& Start() {
    static Server s;
    static bool tried = false;
    if (tried) return s;
    tried = true;
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
        s.name = d;
        return s;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        s.error = "no pipe for Xvfb";
        return s;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // With -displayfd, Xvfb chooses a free display number and writes it with a newline once it
        // is ready, so reading the pipe also waits for startup.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1400x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // _exit skips the exit handlers and buffered output inherited from the test program.
        _exit(127);
    }
    // While the parent held its write end open, the read below would never see the end of the pipe
    // if the child died.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        s.error = "cannot start Xvfb";
        return s;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        s.error = "Xvfb did not start (is it installed?)";
        return s;
    }
    s.pid = pid;
    s.name = ":" + number;
    setenv("DISPLAY", s.name.c_str(), 1);
    return s;
}

}  // namespace

std::string VirtualDisplay::Ensure(std::string* whyNot) {
    Server& s = Start();
    if (whyNot) *whyNot = s.error;
    return s.name;
}

std::string VirtualDisplay::WhyNoGlWindow() {
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver keeps allocations for the process and is unloaded before the leak report, so no
    // suppression can name them; the sanitizers watch GL in the host's window runs instead.
    return "left to the release build: the GL driver's allocations outlive the leak report";
#else
    std::string why;
    return Ensure(&why).empty() ? why : std::string();
#endif
}

}  // namespace test
