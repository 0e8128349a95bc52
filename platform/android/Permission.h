#pragma once
// Android runtime permissions as the desktop simulates them: every request is granted at once and
// kept, so a test or a debug overlay can see what the game asked for; a test may grant or take back
// any permission, as the player would in the system settings.
#include <string>
#include <vector>

namespace eng {

class Permission {
public:
    static constexpr const char* ExternalStorageWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* ExternalStorageRead = "android.permission.READ_EXTERNAL_STORAGE";
    static constexpr const char* FineLocation = "android.permission.ACCESS_FINE_LOCATION";
    static constexpr const char* CoarseLocation = "android.permission.ACCESS_COARSE_LOCATION";
    static constexpr const char* ReadPhoneState = "android.permission.READ_PHONE_STATE";

    /// One request for several permissions; the answer comes later and may be ignored.
    static void RequestUserPermissions(const std::vector<std::string>& permissions);
    static bool HasUserAuthorizedPermission(const std::string& permission);
    static void SetAuthorized(const std::string& permission, bool granted);

    /// Every request made so far, in order (each one the list it asked for).
    static std::vector<std::vector<std::string>> Requests();
    /// Forgets requests and grants (tests).
    static void Reset();
};

}  // namespace eng
