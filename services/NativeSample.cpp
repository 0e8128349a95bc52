#include "services/NativeSample.h"

#include "android/AndroidJava.h"
#include "android/HostActivity.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

eng::AndroidJavaObject CurrentActivity() {
    return eng::AndroidJavaClass(eng::java::HostClasses::kPlayer).GetStatic<eng::AndroidJavaObject>("currentActivity");
}

// Posts work to the Android UI thread; its failures there are not seen by the game.
template <class F>
void RunOnUiThread(const char* what, F work) {
    try {
        eng::AndroidJavaObject activity = CurrentActivity();
        activity.Call("runOnUiThread", eng::Runnable([activity, work] {
                          try {
                              work(activity);
                          } catch (const eng::AndroidJavaException&) {}
                      }));
    } catch (const eng::AndroidJavaException& e) {
        GameLog("NativeSample").Error("{0} failed: {1}", what, e.what());
    }
}

}  // namespace

void NativeSample::showNativeLoading() {
    RunOnUiThread("showNativeLoading", [](const eng::AndroidJavaObject& a) { a.Call("showLoading"); });
}

void NativeSample::dismissNativeLoading() {
    RunOnUiThread("dismissNativeLoading", [](const eng::AndroidJavaObject& a) { a.Call("hideLoading"); });
}

void NativeSample::showNativeToast(const std::string& msg) {
    RunOnUiThread("showNativeToast", [msg](const eng::AndroidJavaObject& a) {
        eng::AndroidJavaClass toast("android.widget.Toast");
        toast.CallStatic<eng::AndroidJavaObject>("makeText", a, msg, toast.GetStatic<int>("LENGTH_SHORT")).Call("show");
    });
}

void NativeSample::Vibrate(int64_t milliseconds, int amplitude) {
    RunOnUiThread("Vibrate", [milliseconds, amplitude](const eng::AndroidJavaObject& a) {
        a.Call("Vibrate", milliseconds, int32_t(amplitude));
    });
}

void NativeSample::loadTokenSuccess(const std::string& token) {
    if (loadAuthorTokenSucces) loadAuthorTokenSucces(token);
}

}  // namespace RKGame
