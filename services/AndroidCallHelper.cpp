/*
 * Turns the host's text messages into launch-ad flags that the getters expose for polling, and
 * passes game notices to the host activity. Nothing resets the flags, so a finish flag stays true
 * once set.
 */
#include "services/AndroidCallHelper.h"

#include "android/HostActivity.h"
#include "services/Dravo.h"
#include "services/NativeSample.h"
#include "shell/GameLog.h"

namespace RKGame {

void AndroidCallHelper::Reflect(eng::Reflector<AndroidCallHelper>& r) {
    r.Method("LaunchAdLoadFinish_A2U", &AndroidCallHelper::LaunchAdLoadFinish_A2U)
        .Method("LaunchAdShowFinish_A2U", &AndroidCallHelper::LaunchAdShowFinish_A2U);
}

// If the lookup throws, ajo stays empty and the next call tries again.
eng::AndroidJavaObject& AndroidCallHelper::Activity() {
    if (!ajo)
        ajo =
            eng::AndroidJavaClass(eng::java::HostClasses::kPlayer).GetStatic<eng::AndroidJavaObject>("currentActivity");
    return ajo;
}

std::string AndroidCallHelper::GetToken() { return Dravo::Instance().usage.getToken(); }

void AndroidCallHelper::NotifyEnterHomePage_U2A() {
    GameLog().Info("AndroidCallHelper.NotifyEnterHomePage_U2A()");
    // The activity lookup sits inside the try too, so a Java failure in either step is logged and
    // the game carries on.
    try {
        Activity().Call("onPlinthEnterHomePage");
    } catch (const eng::AndroidJavaException&) {
        GameLog().Info("AndroidCallHelper.NotifyEnterHomePage_U2A() err");
    }
}

void AndroidCallHelper::NotifyClickUserAgreement_U2A() {
    GameLog().Info("AndroidCallHelper.NotifyClickUserAgreement_U2A()");
}

void AndroidCallHelper::LaunchAdLoadFinish_A2U(const std::string& result) {
    GameLog().Info("AndroidCallHelper.LaunchAdLoadFinish_A2U() result: " + result);
    mLaunchAdLoadFinish = true;
    // Only the exact text "1" counts: "0", "true" or an empty result still finishes the load, but
    // as unsuccessful.
    mLaunchAdLoadSuccess = result == "1";
}

void AndroidCallHelper::LaunchAdShowFinish_A2U(const std::string& result) {
    GameLog().Info("AndroidCallHelper.LaunchAdShowFinish_A2U() result: " + result);
    // Set independently of the load flags; no order between the two messages is enforced.
    mLaunchAdShowFinish = true;
    mLaunchAdShowSuccess = result == "1";
}

}  // namespace RKGame
