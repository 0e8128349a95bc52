#pragma once
// Calls to the game's Android bridge class (notification state and the push switch) and to the host
// activity for the system page of this app's details. A failing bridge-class call goes to the crash
// reporter with a label naming the operation; a query then answers false.
#include <string>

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
};

}  // namespace RKGame
