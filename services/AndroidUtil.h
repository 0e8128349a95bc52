#pragma once
// Calls to the game's Android bridge class (notification state and the push switch) and to the host
// activity for the system page of this app's details and for web pages and mails. A failing bridge-class call goes to the crash
// reporter with a label naming the operation; a query then answers false.
#include <string>
#include <string_view>

namespace RKGame {

class AndroidUtil {
public:
    static constexpr const char* NoticeOpenKey = "NoticeOpenKey";

    static bool IsNotificationEnabled();
    static void OpenPushSetting();
    static bool IsOstrelTurnedOn();
    /// Also stores the preference "NoticeOpenKey" (1 on, 0 off), even when the call failed.
    static void setOstrelStatus(bool isOn);
    /// Opens the system page of this app's details through the host activity.
    static void OpenSystemAppSetting();
    /// Hands a web page or a "mailto:" address to the system through the host activity; false, logged
    /// without the address's query (it may hold a mail body), when nothing opens it.
    static bool OpenUrl(const std::string& address);
    /// The address up to its query: what a log line or a message may show of it.
    static std::string_view WithoutQuery(std::string_view address);
};

}  // namespace RKGame
