#pragma once
// What the game may ask about the device and the installed app. On the desktop the device is
// described by "<user data folder>/device.json"; every field is optional:
//   {"deviceModel": "Pixel 7", "deviceName": "Kim's phone", "operatingSystem": "Android OS 13 / API-33",
//    "deviceUniqueIdentifier": "...", "platform": "Android", "version": "1.4.0",
//    "identifier": "com.tarnwick.game", "productName": "Tarnwick", "reachability": "NotReachable"}
// Without a fixed "deviceUniqueIdentifier" one is made on first use and kept in "<user data>/device_id".
#include <string>

namespace eng {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

class SystemInfo {
public:
    static const std::string& deviceModel();             ///< "Desktop" by default
    static const std::string& deviceName();              ///< "Tarnwick Desktop" by default
    static const std::string& operatingSystem();         ///< "Linux" by default
    static const std::string& deviceUniqueIdentifier();  ///< 32 hex digits, stable across runs
};

class AppInfo {
public:
    static const std::string& version();      ///< "1.0.0" by default
    static const std::string& identifier();   ///< the package id, "com.tarnwick.game" by default
    static const std::string& productName();  ///< "Tarnwick" by default
    static RuntimePlatform platform();        ///< LinuxPlayer by default
    static bool isMobilePlatform();
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Network {
public:
    /// The local area network unless device.json or SetReachability says otherwise.
    static NetworkReachability reachability();
    static void SetReachability(NetworkReachability r);
};

}  // namespace eng
