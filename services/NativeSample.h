#pragma once
// Calls to the host activity: the native loading indicator, toasts and vibration pulses. Each call takes
// the engine player's current activity anew and posts its work to the Android UI thread; it returns at once.
#include <functional>
#include <string>

#include "android/AndroidJava.h"

#include "shell/Singleton.h"

namespace RKGame {

using loadTokenSuccessEvent = std::function<void(const std::string& token)>;

class NativeSample : public Singleton<NativeSample> {
public:
    void showNativeLoading();
    void dismissNativeLoading();
    void showNativeToast(const std::string& msg);
    /// One pulse of the host's vibrator.
    static void Vibrate(int64_t milliseconds, int amplitude);
    static void VibrateStrongly() {}
    static void VibrateWeakly() {}
    /// Records whether the player allows notifications; the host has nothing to record.
    void recordIfNotificationIsOn() {}
    void loadTokenSuccess(const std::string& token);

    /// The engine player's current activity, taken anew; throws AndroidJavaException.
    static eng::AndroidJavaObject CurrentActivity();
    /// Runs `work` on the Android UI thread with the current activity; its failures there are not seen.
    static void PostToUiThread(const char* what, std::function<void(const eng::AndroidJavaObject&)> work);

    loadTokenSuccessEvent loadAuthorTokenSucces;  ///< nobody subscribes

private:
    friend class Singleton<NativeSample>;
    NativeSample() = default;
};

}  // namespace RKGame
