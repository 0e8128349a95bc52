#include "services/NativeSample.h"

#include "android/AndroidJava.h"
#include "android/HostActivity.h"
#include "shell/GameLog.h"

namespace RKGame {

eng::AndroidJavaObject NativeSample::CurrentActivity() {
    return eng::AndroidJavaClass(eng::java::HostClasses::kPlayer).GetStatic<eng::AndroidJavaObject>("currentActivity");
}

void NativeSample::PostToUiThread(const char* what, std::function<void(const eng::AndroidJavaObject&)> work) {
    try {
        eng::AndroidJavaObject activity = CurrentActivity();
        activity.Call("runOnUiThread", eng::Runnable([activity, work = std::move(work)] {
                          try {
                              work(activity);
                          } catch (const eng::AndroidJavaException&) {}
                      }));
    } catch (const eng::AndroidJavaException& e) {
        GameLog("NativeSample").Error("{0} failed: {1}", what, e.what());
    }
}

void NativeSample::showNativeLoading() {
    PostToUiThread("showNativeLoading", [](const eng::AndroidJavaObject& a) { a.Call("showLoading"); });
}

void NativeSample::dismissNativeLoading() {
    PostToUiThread("dismissNativeLoading", [](const eng::AndroidJavaObject& a) { a.Call("hideLoading"); });
}

void NativeSample::showNativeToast(const std::string& msg) {
    PostToUiThread("showNativeToast", [msg](const eng::AndroidJavaObject& a) {
        eng::AndroidJavaClass toast("android.widget.Toast");
        toast.CallStatic<eng::AndroidJavaObject>("makeText", a, msg, toast.GetStatic<int>("LENGTH_SHORT")).Call("show");
    });
}

void NativeSample::Vibrate(int64_t milliseconds, int amplitude) {
    PostToUiThread("Vibrate", [milliseconds, amplitude](const eng::AndroidJavaObject& a) {
        a.Call("Vibrate", milliseconds, int32_t(amplitude));
    });
}

void NativeSample::loadTokenSuccess(const std::string& token) {
    if (loadAuthorTokenSucces) loadAuthorTokenSucces(token);
}

}  // namespace RKGame
