/*
 * Turns SIGTERM and SIGINT into a flag that the handler sets and Raised polls.
 */
#include "engine/QuitSignals.h"

#include <csignal>

namespace eng {
namespace {
volatile std::sig_atomic_t g_raised = 0;

extern "C" void OnQuitSignal(int) { g_raised = 1; }
}  // namespace

void QuitSignals::Install() {
    // Cleared before the handlers go in, so a signal landing during Install still counts.
    g_raised = 0;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // the next one is not caught
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool QuitSignals::Raised() { return g_raised != 0; }

}  // namespace eng
