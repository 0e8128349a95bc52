/*
 * Stands in for the Android activity and its companion classes on the desktop. The registered Java
 * methods note what the game asked for in one snapshot, and the host reads it back as copies. One
 * mutex guards that state; it is let go before pages are opened, the player is paused or messages
 * are queued. Toasts and store pages belong to the runtime's UI thread, while messages to scene
 * objects go through the main thread's queue. OnPause and OnResume work as a pair through the
 * background flag and the pause time.
 */
#include "android/HostActivity.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "android/JavaClassRegistry.h"
#include "android/JavaRuntime.h"
#include "android/KelboInternal.h"
#include "android/MainThreadQueue.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/SystemOpener.h"
#include "engine/WallClock.h"

namespace eng::java {
namespace {

using H = HostClasses;

struct HostState {
    std::mutex mutex;
    HostSnapshot snap;
    JavaObjectPtr activity;
    int64_t pausedAtMs = 0;  ///< wall clock at the last OnPause
};

HostState& State() { return JavaRuntime::Get().State<HostState>(); }

// What the host keeps of each kind of call, so a long session does not grow without end.
constexpr size_t kHistory = 256;
// Drops the oldest entry once the list is full, so the 257th item pushes out the first and back()
// is the newest. The caller must hold the lock of the state that owns the list.
template <class T>
void Keep(std::vector<T>& list, T item) {
    if (list.size() >= kHistory) list.erase(list.begin());
    list.push_back(std::move(item));
}

// Runs fn with the state locked. The mutex is not recursive, so fn must not call Update, Snapshot
// or anything else here that takes it.
template <class Fn>
void Update(Fn&& fn) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    fn(s.snap);
}

// Has no data of its own: what its methods change lives in HostState.
class JActivity final : public JObject {
public:
    JActivity() : JObject(H::kActivity) {}
};

// Making a toast records nothing; the snapshot learns of it from show.
class JToast final : public JObject {
public:
    JToast(std::string text, int32_t duration)
        : JObject("android.widget.Toast"), text(std::move(text)), duration(duration) {}
    std::string text;
    int32_t duration;
};

// Keeps the address as one unparsed string.
class JUri final : public JObject {
public:
    explicit JUri(std::string text) : JObject("android.net.Uri"), text(std::move(text)) {}
    std::string ToString() const override { return text; }
    std::string text;
};

class JComponentName final : public JObject {
public:
    JComponentName(std::string pkg, std::string cls)
        : JObject("android.content.ComponentName"), pkg(std::move(pkg)), cls(std::move(cls)) {}
    std::string pkg, cls;
};

// The mutex guards the record, because the setters and startActivity may run on different threads.
class JIntent final : public JObject {
public:
    JIntent() : JObject("android.content.Intent") {}
    // Lets each setter return the intent it was called on, so calls can be chained. It needs an
    // owner in a shared_ptr, which both constructors below provide.
    std::shared_ptr<JIntent> Self() { return std::static_pointer_cast<JIntent>(shared_from_this()); }
    std::mutex mutex;
    IntentRecord record;
};

JavaObjectPtr CurrentActivity() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Made on the first request under the lock, so all callers share one activity.
    if (!s.activity) s.activity = std::make_shared<JActivity>();
    return s.activity;
}

void RunOnUiThread(JActivity&, JavaObjectPtr runnable) {
    // Checked before posting, so the exception reaches the caller and not the UI thread.
    if (!runnable) throw JavaThrowable("java.lang.NullPointerException", "runOnUiThread(null)");
    // The captured pointer keeps the runnable alive until the task has run.
    JavaRuntime::Get().uiThread().Post([runnable] { CallMethod(runnable, "run", {}, JavaKind::Void); });
}

constexpr double kShortToastSeconds = 2.0, kLongToastSeconds = 3.5;

// A system page leaves the app: the desktop opens its counterpart, and the host keeps what it opened.
bool OpenSystemPage(const std::string& address) {
    // Noted before the attempt, so an address the desktop refuses is in the history too.
    Update([&](HostSnapshot& s) { Keep(s.systemPagesOpened, address); });
    return SystemOpener::Open(address);
}

// The address an intent shows on the desktop; empty when the desktop has nothing for it.
std::string DesktopAddress(const IntentRecord& r) {
    // Both settings pages lead to the folder with the app's data, the desktop's nearest
    // counterpart.
    if (r.action == "android.settings.SETTINGS" || r.action == "android.settings.APPLICATION_DETAILS_SETTINGS")
        return HostActivity::AppDetailsAddress();
    if (r.action == HostActivity::kActionView || r.action == "android.intent.action.SENDTO") return r.data;
    return {};
}

}  // namespace

// The copy is taken under the lock and does not follow later changes.
HostSnapshot HostActivity::Snapshot() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.snap;
}

std::optional<std::string> HostActivity::VisibleToast() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.snap.toasts.empty()) return std::nullopt;
    // Only the newest toast counts: a short one shown after a long one replaces it, and when it
    // expires nothing is visible even if the long one had time left.
    auto& last = s.snap.toasts.back();
    double shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - last.shownAt).count();
    // At 3.0 seconds a long toast (duration 1) is still visible and a short one is gone; any other
    // duration counts as short.
    if (shown >= (last.duration == 1 ? kLongToastSeconds : kShortToastSeconds)) return std::nullopt;
    return last.text;
}

bool HostActivity::LoadingShown() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.snap.loadingShown;
}

std::optional<VibrationRecord> HostActivity::LastVibration() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.snap.vibrations.empty()) return std::nullopt;
    return s.snap.vibrations.back();
}

std::string HostActivity::AppDetailsAddress() {
    return "file://" + std::filesystem::absolute(JavaRuntime::Get().userDataDir()).string();
}

void HostActivity::SetNotificationsEnabled(bool enabled) {
    Update([&](HostSnapshot& s) { s.notificationsEnabled = enabled; });
}

// Store pages and toasts are recorded on the UI thread, so wait here before taking a snapshot that
// should include those already posted.
void HostActivity::WaitForUiThread() { JavaRuntime::Get().uiThread().WaitIdle(); }

// The object is looked up when the message is delivered on the main thread, not when it is sent,
// so it may be created in between. An absent arg is sent as an empty MessageArg, which differs
// from an empty string.
void HostActivity::SendMessageToScene(std::string objectName, std::string method, std::optional<std::string> arg) {
    MainThreadQueue::Post([objectName = std::move(objectName), method = std::move(method), arg = std::move(arg)] {
        auto* go = GameObject::Find(objectName);
        if (!go) {
            Debug::LogWarning("Host message " + method + " for the missing object " + objectName + " is dropped");
            return;
        }
        go->SendMessage(method, arg ? MessageArg(*arg) : MessageArg());
    });
}

namespace {
// Gives for example {"isForeground": true, "duration": 42}. Only a boolean and a whole number go
// in, so nothing needs escaping.
void SendAppState(bool foreground, int64_t seconds) {
    std::string json = std::string(R"({"isForeground": )").append(foreground ? "true" : "false");
    json.append(R"(, "duration": )").append(std::to_string(seconds)).append("}");
    HostActivity::SendMessageToScene(HostActivity::kForegroundReceiver, HostActivity::kForegroundMessage,
                                     std::move(json));
}
}  // namespace

void HostActivity::OnPause() {
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        // A repeated pause changes nothing, so the time away still counts from the first one.
        if (s.snap.inBackground) return;
        s.snap.inBackground = true;
        s.pausedAtMs = WallClock::UnixMillis();
    }
    // The lock has ended with the block above, so code run by the pause may ask for the host's
    // state.
    if (Player* player = Player::Current()) player->Pause(true);
    SendAppState(false, 0);
}

void HostActivity::OnResume() {
    // Whole seconds, rounded down: 41,999 ms away is reported as 41.
    int64_t away = 0;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        // A resume without a pause before it sends no message and leaves the player alone.
        if (!s.snap.inBackground) return;
        s.snap.inBackground = false;
        // A clock set back while away counts as no time away.
        away = std::max<int64_t>(0, (WallClock::UnixMillis() - s.pausedAtMs) / 1000);
    }
    if (Player* player = Player::Current()) player->Pause(false);
    SendAppState(true, away);
}

// Parents are registered before the classes that extend them. A Method handler takes the receiver
// as its first parameter, while a Static handler takes only the Java arguments.
void RegisterHostClasses() {
    ClassBuilder("android.content.Context").Register();
    ClassBuilder("android.app.Activity").Extends("android.content.Context").Register();
    // The getter runs at each read, so the activity is not made until something asks for it.
    ClassBuilder(H::kPlayer).Field("currentActivity", [] { return JavaValue(CurrentActivity()); }).Register();

    ClassBuilder(H::kActivity)
        .Extends("android.app.Activity")
        .Method("runOnUiThread", RunOnUiThread)
        .Method("showLoading",
                [](JActivity&) {
                    Update([](HostSnapshot& s) {
                        // A flag and not a nesting count: after two shows, one hide clears it,
                        // while loadingShows stays at 2.
                        s.loadingShown = true;
                        ++s.loadingShows;
                    });
                })
        .Method("hideLoading", [](JActivity&) { Update([](HostSnapshot& s) { s.loadingShown = false; }); })
        .Method("Vibrate",
                [](JActivity&, int64_t ms, int32_t amplitude) {
                    Update([&](HostSnapshot& s) {
                        Keep(s.vibrations, VibrationRecord{ms, amplitude, std::chrono::steady_clock::now()});
                    });
                })
        .Method("JumpToGPStore",
                [](JActivity&) {
                    auto& runtime = JavaRuntime::Get();
                    // The address is built on the calling thread and opened later on the UI
                    // thread. It lands in two histories, the store pages here and the system pages
                    // in OpenSystemPage, and a failed opening is not reported to the caller.
                    std::string address = "market://details?id=" + runtime.packageName();
                    runtime.uiThread().Post([address] {
                        Update([&](HostSnapshot& s) { Keep(s.storePagesOpened, address); });
                        OpenSystemPage(address);
                    });
                })
        .Method("showCutScreenAd",
                [](JActivity&, std::string adUnit, JavaObjectPtr listener) {
                    // Recorded before the simulated ad starts, so the call is already in the
                    // history if the listener is called at once. The entry also holds on to the
                    // listener.
                    Update([&](HostSnapshot& s) { Keep(s.cutScreenAds, CutScreenAdCall{adUnit, listener}); });
                    SimulateCutScreenAd(adUnit, listener);
                })
        .Method("onPlinthEnterHomePage", [](JActivity&) { Update([](HostSnapshot& s) { ++s.homePageEnters; }); })
        .Method("getPackageName", [](JActivity&) { return JavaRuntime::Get().packageName(); })
        .Method("startActivity",
                [](JActivity&, std::shared_ptr<JIntent> intent) {
                    if (!intent) throw JavaThrowable("java.lang.NullPointerException", "startActivity(null)");
                    IntentRecord r;
                    {
                        // The record is copied under the intent's own lock, which is released
                        // before the state's lock is taken, so the two are never held together.
                        std::lock_guard lock(intent->mutex);
                        r = intent->record;
                    }
                    // The address and the view flag are worked out first, because r is moved into
                    // the history below.
                    const std::string address = DesktopAddress(r);
                    // Only a VIEW that the desktop refuses throws. A settings or SENDTO page that
                    // fails passes silently, and an intent without an address is recorded but not
                    // opened.
                    const bool view = r.action == HostActivity::kActionView;
                    Update([&](HostSnapshot& s) { Keep(s.startedActivities, std::move(r)); });
                    // As on a phone without a browser or mail app. The message leaves the address out:
                    // a mail address carries its whole body.
                    if (!address.empty() && !OpenSystemPage(address) && view)
                        throw JavaThrowable("android.content.ActivityNotFoundException",
                                            "No Activity found to handle Intent { act=android.intent.action.VIEW }");
                })
        .Register();
    ClassBuilder(H::kCutScreenAdListener).Interface().Register();

    ClassBuilder("android.widget.Toast")
        .Constant("LENGTH_SHORT", 0)
        .Constant("LENGTH_LONG", 1)
        .Static("makeText", [](JavaObjectPtr, std::string text,
                               int32_t duration) { return std::make_shared<JToast>(std::move(text), duration); })
        .Method("show",
                [](JToast& t) {
                    // makeText may run on another thread, but show has to be reached through
                    // runOnUiThread.
                    if (!JavaRuntime::Get().uiThread().IsCurrentThread())
                        throw JavaThrowable("java.lang.RuntimeException",
                                            "Can't toast on a thread that has not called Looper.prepare()");
                    Update([&](HostSnapshot& s) {
                        // The visible time starts here and not at makeText, and showing the same
                        // toast again adds a new record.
                        Keep(s.toasts, ToastRecord{t.text, t.duration, std::chrono::steady_clock::now()});
                    });
                })
        .Register();
    ClassBuilder("android.net.Uri")
        .Static("fromParts",
                [](std::string scheme, std::string ssp, std::string fragment) {
                    // "package", "demo" and an empty fragment give "package:demo"; a fragment
                    // "top" would add "#top". The parts are joined as they come, without escaping.
                    return std::make_shared<JUri>(scheme + ":" + ssp + (fragment.empty() ? "" : "#" + fragment));
                })
        .Static("parse", [](std::string text) { return std::make_shared<JUri>(std::move(text)); })
        .Register();
    ClassBuilder("android.content.ComponentName")
        .Constructor([](std::string pkg, std::string cls) {
            return std::make_shared<JComponentName>(std::move(pkg), std::move(cls));
        })
        .Register();
    ClassBuilder("android.content.Intent")
        .Constructor([](std::string action) {
            auto i = std::make_shared<JIntent>();
            i->record.action = std::move(action);
            return i;
        })
        .Constructor([](std::string action, std::shared_ptr<JUri> uri) {
            // No lock is needed yet, as no other thread can know the new intent.
            auto i = std::make_shared<JIntent>();
            i->record.action = std::move(action);
            // A null Uri leaves the data empty, so a VIEW made this way opens nothing.
            if (uri) i->record.data = uri->text;
            return i;
        })
        .Method("addCategory",
                [](JIntent& i, std::string category) {
                    std::lock_guard lock(i.mutex);
                    // Categories add up, repeats included, whereas setFlags and setComponent
                    // replace the earlier value.
                    i.record.categories.push_back(std::move(category));
                    return i.Self();
                })
        .Method("setFlags",
                [](JIntent& i, int32_t flags) {
                    std::lock_guard lock(i.mutex);
                    i.record.flags = flags;
                    return i.Self();
                })
        .Method("setComponent",
                [](JIntent& i, std::shared_ptr<JComponentName> c) {
                    std::lock_guard lock(i.mutex);
                    // Stored as "package/class"; null clears a component set before.
                    i.record.component = c ? c->pkg + "/" + c->cls : std::string();
                    return i.Self();
                })
        .Register();

    ClassBuilder(H::kBridge)
        .Static("isNotificationEnabled",
                [] {
                    // Returns what SetNotificationsEnabled last stored; openPushSetting only
                    // counts its calls and does not change this value.
                    auto& s = State();
                    std::lock_guard lock(s.mutex);
                    return s.snap.notificationsEnabled;
                })
        .Static("openPushSetting", [] { Update([](HostSnapshot& s) { ++s.pushSettingOpens; }); })
        .Static("isOstrelTurnedOn",
                [] {
                    // Reads under the lock the value that setOstrelStatus writes.
                    auto& s = State();
                    std::lock_guard lock(s.mutex);
                    return s.snap.ostrelOn;
                })
        .Static("setOstrelStatus", [](bool on) { Update([&](HostSnapshot& s) { s.ostrelOn = on; }); })
        .Register();
}

}  // namespace eng::java
