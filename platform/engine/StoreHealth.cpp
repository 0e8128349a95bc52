/*
 * Collects storage trouble in one process-wide State that every method reaches under the same
 * mutex, so reports and reads may come from different threads.
 */
#include "engine/StoreHealth.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace eng {
namespace {
struct State {
    std::mutex mutex;
    std::vector<std::filesystem::path> failing;
    int keptAside = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void StoreHealth::WriteFailed(const std::filesystem::path& file) {
    std::lock_guard lock(S().mutex);
    auto& f = S().failing;
    // A file that fails repeatedly is listed once, which lets one later success clear it.
    if (std::find(f.begin(), f.end(), file) == f.end()) f.push_back(file);
}

void StoreHealth::WriteSucceeded(const std::filesystem::path& file) {
    std::lock_guard lock(S().mutex);
    std::erase(S().failing, file);
}

void StoreHealth::KeptAside(std::string_view) {
    std::lock_guard lock(S().mutex);
    ++S().keptAside;
}

std::vector<std::filesystem::path> StoreHealth::FailingFiles() {
    std::lock_guard lock(S().mutex);
    return S().failing;
}

int StoreHealth::TakeKeptAside() {
    std::lock_guard lock(S().mutex);
    // Reading and zeroing under one lock keeps a concurrent KeptAside from being lost in between.
    return std::exchange(S().keptAside, 0);
}

void StoreHealth::Reset() {
    std::lock_guard lock(S().mutex);
    S().failing.clear();
    S().keptAside = 0;
}

}  // namespace eng
