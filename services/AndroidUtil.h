#pragma once
// Calls to the host activity and the game's bridge class that open things of the system: this app's
// page in the system settings, and web pages and "mailto:" addresses in the apps that handle them.
#include <string>
#include <string_view>

namespace RKGame {

class AndroidUtil {
public:
    static constexpr const char* NoticeOpenKey = "NoticeOpenKey";
    static constexpr int FlagActivityNewTask = 0x10000000;

    /// Opens this app's details page in the system settings; a failure is logged and changes nothing.
    static void OpenSystemAppSetting();
    /// Hands a web page or a "mailto:" address to the system; false (logged without the address's
    /// query, which may hold a mail body) when nothing opens it.
    static bool OpenUrl(const std::string& address);
    /// The address up to its query: what a log line or a message may show of it.
    static std::string_view WithoutQuery(std::string_view address);
};

}  // namespace RKGame
