#include "services/AndroidUtil.h"

#include "android/AndroidJava.h"
#include "android/HostActivity.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

eng::AndroidJavaObject CurrentActivity() {
    return eng::AndroidJavaClass(eng::java::HostClasses::kPlayer).GetStatic<eng::AndroidJavaObject>("currentActivity");
}

}  // namespace

std::string_view AndroidUtil::WithoutQuery(std::string_view address) { return address.substr(0, address.find('?')); }

void AndroidUtil::OpenSystemAppSetting() {
    try {
        eng::AndroidJavaObject activity = CurrentActivity();
        const std::string package = activity.Call<std::string>("getPackageName");
        eng::AndroidJavaObject uri = eng::AndroidJavaClass("android.net.Uri")
                                         .CallStatic<eng::AndroidJavaObject>("fromParts", "package", package, "");
        eng::AndroidJavaObject intent("android.content.Intent", std::string("android.settings.SETTINGS"), uri);
        eng::AndroidJavaObject component("android.content.ComponentName", std::string("com.android.settings"),
                                         std::string("com.android.settings.applications.InstalledAppDetails"));
        intent.Call<eng::AndroidJavaObject>("addCategory", std::string("android.intent.category.DEFAULT"));
        intent.Call<eng::AndroidJavaObject>("setFlags", FlagActivityNewTask);
        intent.Call<eng::AndroidJavaObject>("setComponent", component);
        activity.Call("startActivity", intent);
    } catch (const std::exception& e) {
        GameLog().Error("AndroidUtil.OpenSystemAppSetting failed: {0}", e.what());
    }
}

bool AndroidUtil::OpenUrl(const std::string& address) {
    if (address.empty()) {
        GameLog().Error("AndroidUtil.OpenUrl: empty address");
        return false;
    }
    try {
        eng::AndroidJavaObject uri =
            eng::AndroidJavaClass("android.net.Uri").CallStatic<eng::AndroidJavaObject>("parse", address);
        eng::AndroidJavaObject intent("android.content.Intent", std::string(eng::java::HostActivity::kActionView), uri);
        intent.Call<eng::AndroidJavaObject>("setFlags", FlagActivityNewTask);
        CurrentActivity().Call("startActivity", intent);
        return true;
    } catch (const std::exception& e) {
        GameLog().Error("AndroidUtil.OpenUrl: nothing opens {0} ({1})", std::string(WithoutQuery(address)), e.what());
        return false;
    }
}

}  // namespace RKGame
