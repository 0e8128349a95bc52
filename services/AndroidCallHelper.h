#pragma once
// The host's launch-ad messages and the game's notices to the host activity. Nothing in the game
// makes the component; when made, it lives on its own persistent object "AndroidCallHelper", which is
// the name the host addresses.
#include <string>
#include <vector>

#include "android/AndroidJava.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

class AndroidCallHelper : public MonoSingleton<AndroidCallHelper> {
    ENG_TYPE(AndroidCallHelper, MonoSingleton<AndroidCallHelper>)
public:
    static void Reflect(eng::Reflector<AndroidCallHelper>& r);

    std::string GetToken();
    void NotifyEnterHomePage_U2A();
    void NotifyClickUserAgreement_U2A();
    void SendToAndroidJsonData_U2A(const std::string& /*path*/, const std::vector<std::string>& /*keyValues*/) {}
    std::string GetBindName() const { return "GameMain"; }

    void LaunchAdLoadFinish_A2U(const std::string& result);
    void LaunchAdShowFinish_A2U(const std::string& result);

    bool LaunchAdLoadFinish() const { return mLaunchAdLoadFinish; }
    bool LaunchAdLoadSuccess() const { return mLaunchAdLoadSuccess; }
    bool LaunchAdShowFinish() const { return mLaunchAdShowFinish; }
    bool LaunchAdShowSuccess() const { return mLaunchAdShowSuccess; }

private:
    eng::AndroidJavaObject& Activity();

    eng::AndroidJavaObject ajo;              ///< the host activity, taken on first need
    [[maybe_unused]] std::string sb_common;  ///< never used
    bool mLaunchAdLoadFinish = false;
    bool mLaunchAdLoadSuccess = false;
    bool mLaunchAdShowFinish = false;
    bool mLaunchAdShowSuccess = false;
};

}  // namespace RKGame
