#pragma once
// The console log: info, warning, error and exception lines, with listeners (the file log helper, tests).
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogType { Log, Warning, Error, Exception };

struct LogEntry {
    LogType type;
    std::string message;
};

class Debug {
public:
    using Listener = std::function<void(const LogEntry&)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(const std::exception& e);
    static void LogException(std::string_view what);
    static void Write(LogType type, std::string_view message);

    /// Subscribes to every line logged from now on; returns an id for Unsubscribe. Lines logged on other
    /// threads reach the listener on those threads, but never two at once.
    static int Subscribe(Listener listener);
    /// Once this returns the listener is not called again, not even for a line another thread is delivering.
    static void Unsubscribe(int id);
    /// Whether lines also go to stderr (on by default; tests that capture may turn it off).
    static void SetEchoToStderr(bool echo);
};

/// Runs a hook or callback, logging what it throws instead of letting it end the frame.
template <class Fn>
void SafeInvoke(Fn&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogException("unknown exception");
    }
}

}  // namespace eng
