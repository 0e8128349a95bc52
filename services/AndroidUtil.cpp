/*
 * Makes static Java calls from C++ in two styles. The notification and push functions go through
 * one guard, which builds the bridge class handle, runs a lambda on it and turns a Java exception
 * into a crash report and a fallback value. The two functions that start an activity build Uri and
 * Intent objects step by step, so they catch for themselves and write to the log instead. Nothing
 * is kept between calls except the preference that setOstrelStatus writes.
 */
#include "services/AndroidUtil.h"

#include "android/AndroidJava.h"
#include "android/HostActivity.h"
#include "engine/CrashReporter.h"
#include "engine/PlayerPrefs.h"
#include "services/NativeSample.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

constexpr GameLog kLog("AndroidUtil");

// The class handle is built inside the try, so an exception from that step is handled like one
// from the call itself. T is deduced from onFailure and has to be a real value, so lambdas around
// void Java methods return a dummy true. Exceptions of other types pass through to the caller.
template <class T, class F>
T Guarded(const std::string& label, T onFailure, F call) {
    try {
        return call(eng::AndroidJavaClass(eng::java::HostClasses::kBridge));
    } catch (const eng::AndroidJavaException& e) {
        eng::CrashReporter::ReportException(label, e.what());
        return onFailure;
    }
}

}  // namespace

bool AndroidUtil::IsNotificationEnabled() {
    return Guarded("AndroidUtil.IsNotificationEnabled", false,
                   [](const eng::AndroidJavaClass& c) { return c.CallStatic<bool>("isNotificationEnabled"); });
}

void AndroidUtil::OpenPushSetting() {
    // The result is dropped, so the log line below is written whether or not the Java call
    // succeeded.
    Guarded("AndroidUtil.OpenPushSetting", false, [](const eng::AndroidJavaClass& c) {
        c.CallStatic("openPushSetting");
        return true;
    });
    GameLog().Info("打开推送权限系统设置");
}

bool AndroidUtil::IsOstrelTurnedOn() {
    return Guarded("AndroidUtil.IsOstrelTurnedOn", false,
                   [](const eng::AndroidJavaClass& c) { return c.CallStatic<bool>("isOstrelTurnedOn"); });
}

void AndroidUtil::setOstrelStatus(bool isOn) {
    // The argument is part of the label, ending it in "(True)" or "(False)", so reports of
    // switching on and off can be told apart.
    Guarded(std::string("AndroidUtil.setOtsrelStatus(").append(isOn ? "True" : "False").append(")"), false,
            [isOn](const eng::AndroidJavaClass& c) {
                c.CallStatic("setOstrelStatus", isOn);
                return true;
            });
    eng::PlayerPrefs::SetInt(NoticeOpenKey, isOn ? 1 : 0);
    GameLog().Info(std::string("设置奥斯权限： ").append(isOn ? "开" : "关"));
}

void AndroidUtil::OpenSystemAppSetting() {
    try {
        eng::AndroidJavaObject activity = NativeSample::CurrentActivity();
        const std::string packageName = activity.Call<std::string>("getPackageName");
        // The three parts are scheme, scheme-specific part and fragment. With a null fragment, the
        // package name "a.b.c" gives "package:a.b.c", which tells the details page which app to
        // show.
        eng::AndroidJavaObject uri =
            eng::AndroidJavaClass("android.net.Uri")
                .CallStatic<eng::AndroidJavaObject>("fromParts", "package", packageName, nullptr);
        eng::AndroidJavaObject intent("android.content.Intent", "android.settings.SETTINGS", uri);
        eng::AndroidJavaObject component("android.content.ComponentName", "com.android.settings",
                                         "com.android.settings.applications.InstalledAppDetails");
        // These Intent methods return the Intent itself in Java. The return type belongs to a JNI
        // method signature, so the calls name an object type although the result is dropped.
        intent.Call<eng::AndroidJavaObject>("addCategory", "android.intent.category.DEFAULT");
        intent.Call<eng::AndroidJavaObject>("setFlags", int32_t(0x10000000));  // FLAG_ACTIVITY_NEW_TASK
        // The explicit component decides which page opens; the action given to the constructor
        // names only the general settings.
        intent.Call<eng::AndroidJavaObject>("setComponent", component);
        activity.Call("startActivity", intent);
    } catch (const eng::AndroidJavaException& e) {
        kLog.Error("OpenSystemAppSetting failed: {0}", e.what());
    }
}

// Without a '?', find gives npos and substr returns the whole text; "page?id=5" gives "page". The
// result is a view into the argument's characters and must not outlive them.
std::string_view AndroidUtil::WithoutQuery(std::string_view address) { return address.substr(0, address.find('?')); }

bool AndroidUtil::OpenUrl(const std::string& address) {
    if (address.empty()) {
        kLog.Error("OpenUrl: empty address");
        return false;
    }
    try {
        eng::AndroidJavaObject uri =
            eng::AndroidJavaClass("android.net.Uri").CallStatic<eng::AndroidJavaObject>("parse", address);
        eng::AndroidJavaObject intent("android.content.Intent", eng::java::HostActivity::kActionView, uri);
        intent.Call<eng::AndroidJavaObject>("setFlags", int32_t(0x10000000));  // FLAG_ACTIVITY_NEW_TASK
        eng::AndroidJavaClass(eng::java::HostClasses::kPlayer)
            .GetStatic<eng::AndroidJavaObject>("currentActivity")
            .Call("startActivity", intent);
        // True means that startActivity did not throw, not that the page was loaded or the mail
        // sent.
        return true;
    } catch (const eng::AndroidJavaException& e) {
        kLog.Error("OpenUrl: nothing opens {0} ({1})", std::string(WithoutQuery(address)), e.what());
        return false;
    }
}

}  // namespace RKGame
