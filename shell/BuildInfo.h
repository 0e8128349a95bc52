#pragma once
// The build information the launch scene carries as JSON text; parsed at start-up, read by nobody yet.
#include <optional>
#include <string>
#include <string_view>

namespace RKGame {

struct BuildInfo {
    std::string GameVersion;
    int InternalGameVersion = 0;
    std::string CheckVersionUrl;
    std::string WindowsAppUrl;
    std::string MacOSAppUrl;
    std::string IOSAppUrl;
    std::string AndroidAppUrl;

    template <class S, class V>
    static void Members(S& self, V&& v) {
        v("GameVersion", self.GameVersion);
        v("InternalGameVersion", self.InternalGameVersion);
        v("CheckVersionUrl", self.CheckVersionUrl);
        v("WindowsAppUrl", self.WindowsAppUrl);
        v("MacOSAppUrl", self.MacOSAppUrl);
        v("IOSAppUrl", self.IOSAppUrl);
        v("AndroidAppUrl", self.AndroidAppUrl);
    }

    /// Nullopt when the text is not a JSON object of these members.
    static std::optional<BuildInfo> Parse(std::string_view json);
};

}  // namespace RKGame
