/*
 * Collects exception reports in one mutex-guarded list, fed by ReportException and, between Start
 * and Reset, by a log subscription. Both paths end in Add, and readers get a copy.
 */
#include "engine/CrashReporter.h"

#include <deque>
#include <mutex>

#include "engine/Log.h"

namespace eng {

namespace {
constexpr size_t kMaxReports = 200;

struct ReporterState {
    std::mutex mutex;
    std::deque<CrashReport> reports;
    int subscription = 0;
    bool started = false;
};
ReporterState& State() {
    static ReporterState state;
    return state;
}
void Add(std::string_view label, std::string_view message) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.reports.push_back({std::string(label), std::string(message)});
    // The 201st report pushes out the oldest.
    if (s.reports.size() > kMaxReports) s.reports.pop_front();
}
}  // namespace

void CrashReporter::Start() {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        // Tested and set under one lock, so of two threads calling Start only one subscribes.
        if (s.started) return;
        s.started = true;
    }
    // Subscribes with the mutex free, because the callback locks it in Add.
    const int id = Debug::Subscribe([](const LogEntry& e) {
        if (e.type == LogType::Exception) Add("unhandled", e.message);
    });
    std::lock_guard lock(s.mutex);
    s.subscription = id;
}

bool CrashReporter::IsStarted() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.started;
}

void CrashReporter::ReportException(std::string_view label, std::string_view message) { Add(label, message); }

std::vector<CrashReport> CrashReporter::Reports() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return {s.reports.begin(), s.reports.end()};
}

void CrashReporter::Reset() {
    auto& s = State();
    int id = 0;
    {
        std::lock_guard lock(s.mutex);
        id = s.subscription;
        s.subscription = 0;
        s.started = false;
        s.reports.clear();
    }
    // Runs after the lock is released, using the id copied above; 0 means there was no
    // subscription.
    if (id != 0) Debug::Unsubscribe(id);
}

}  // namespace eng
