#pragma once
// SIGTERM and SIGINT as a request to quit, for runs without a window (the window's event loop already
// turns them into a close): the frame loop ends normally, so pending saves are flushed. A second
// signal ends the process at once.
namespace eng {

class QuitSignals {
public:
    static void Install();
    /// Whether a quit signal arrived since Install.
    static bool Raised();
};

}  // namespace eng
