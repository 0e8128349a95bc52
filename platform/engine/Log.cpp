#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {
namespace {
struct LogState {
    std::mutex mutex;
    // Lines come from any thread; listeners see them one at a time. Recursive: a listener may log.
    std::recursive_mutex delivery;
    std::vector<std::pair<int, Debug::Listener>> listeners;
    int nextId = 1;
    bool echo = true;
};
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogType t) {
    switch (t) {
        case LogType::Warning: return "[warning] ";
        case LogType::Error: return "[error] ";
        case LogType::Exception: return "[exception] ";
        default: return "";
    }
}
}  // namespace

void Debug::Write(LogType type, std::string_view message) {
    LogState& s = State();
    std::lock_guard delivering(s.delivery);
    // Listeners are copied so a listener may unsubscribe (itself or another) while being called.
    std::vector<std::pair<int, Listener>> listeners;
    bool echo;
    {
        std::lock_guard lock(s.mutex);
        listeners = s.listeners;
        echo = s.echo;
    }
    if (echo) std::fprintf(stderr, "%s%.*s\n", Prefix(type), static_cast<int>(message.size()), message.data());
    LogEntry entry{type, std::string(message)};
    for (auto& [id, fn] : listeners) {
        bool subscribed;
        {
            std::lock_guard lock(s.mutex);
            subscribed =
                std::any_of(s.listeners.begin(), s.listeners.end(), [id = id](auto& p) { return p.first == id; });
        }
        if (subscribed) fn(entry);
    }
}

void Debug::Log(std::string_view m) { Write(LogType::Log, m); }
void Debug::LogWarning(std::string_view m) { Write(LogType::Warning, m); }
void Debug::LogError(std::string_view m) { Write(LogType::Error, m); }
void Debug::LogException(const std::exception& e) { Write(LogType::Exception, e.what()); }
void Debug::LogException(std::string_view what) { Write(LogType::Exception, what); }

int Debug::Subscribe(Listener listener) {
    std::lock_guard lock(State().mutex);
    int id = State().nextId++;
    State().listeners.emplace_back(id, std::move(listener));
    return id;
}

void Debug::Unsubscribe(int id) {
    // Waits for a line being delivered on another thread: once this returns, the listener is not called.
    std::lock_guard delivering(State().delivery);
    std::lock_guard lock(State().mutex);
    std::erase_if(State().listeners, [id](auto& p) { return p.first == id; });
}

void Debug::SetEchoToStderr(bool echo) {
    std::lock_guard lock(State().mutex);
    State().echo = echo;
}

}  // namespace eng
