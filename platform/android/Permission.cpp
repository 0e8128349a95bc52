/*
 * Keeps a process-wide log of requests and a list of granted names, both behind one mutex. A
 * request is logged whole and its names granted under the same lock, so no other thread sees one
 * without the other. SetAuthorized changes the grants but leaves the log alone.
 */
#include "android/Permission.h"

#include <algorithm>
#include <mutex>

namespace eng {

namespace {
struct PermissionState {
    std::mutex mutex;
    std::vector<std::vector<std::string>> requests;
    std::vector<std::string> granted;
};
PermissionState& State() {
    static PermissionState state;
    return state;
}
}  // namespace

void Permission::RequestUserPermissions(const std::vector<std::string>& permissions) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.requests.push_back(permissions);
    // Names already held are skipped, so the list has no duplicates and the single erase in
    // SetAuthorized revokes a permission completely.
    for (const std::string& p : permissions)
        if (std::find(s.granted.begin(), s.granted.end(), p) == s.granted.end()) s.granted.push_back(p);
}

bool Permission::HasUserAuthorizedPermission(const std::string& permission) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return std::find(s.granted.begin(), s.granted.end(), permission) != s.granted.end();
}

void Permission::SetAuthorized(const std::string& permission, bool granted) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = std::find(s.granted.begin(), s.granted.end(), permission);
    if (granted && it == s.granted.end()) s.granted.push_back(permission);
    if (!granted && it != s.granted.end()) s.granted.erase(it);
}

std::vector<std::vector<std::string>> Permission::Requests() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The copy is made before the lock is released.
    return s.requests;
}

void Permission::Reset() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.requests.clear();
    s.granted.clear();
}

}  // namespace eng
