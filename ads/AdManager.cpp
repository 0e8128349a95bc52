/*
 * Stands between ad requests and DravoHelper, and brings results back to the main thread. Init
 * creates the helper; before that, requests fail or do nothing, depending on the method. Work
 * posted from any thread waits in a static queue guarded by s_TaskMutex, and Update drains it each
 * frame. OnAppForeground parses the host's message and shows an ad only after a chain of
 * conditions. The small types at the top parse that message, look up intervals by level and raise
 * handler lists.
 */
#include "ads/AdManager.h"

#include <exception>

#include "ads/AdFloor.h"
#include "ads/AdsExt.h"
#include "ads/DravoHelper.h"
#include "ads/InterAdUtils.h"
#include "data/Utils.h"
#include "engine/CrashReporter.h"
#include "engine/Json.h"
#include "services/ABTestManager.h"
#include "services/TLog.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {
constexpr const char* kTag = "DravoTuCache";
constexpr const char* kForegroundPosition = "switch_foreground_ad";

// Both parameters are taken by value so that they live in the coroutine across the wait. The
// action is queued rather than called here, so it runs in a drain, under the same exception
// handling as other posted work.
eng::Routine DelayedPost(AdManager::Action action, float delay) {
    co_await eng::WaitSeconds(delay);
    AdManager::PostAction(std::move(action));
}
}  // namespace

// ---- small types ----

std::optional<AppStateModel> AppStateModel::Parse(std::string_view json, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<AppStateModel> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    eng::Json j = eng::TryParseJson(json);
    if (j.is_discarded()) return fail("not JSON");
    if (!j.is_object()) return fail("not a JSON object");
    AppStateModel m;
    // A missing field is accepted and keeps its default, so "{}" reads as a move to the background
    // with duration 0. Only a field of the wrong type is refused.
    if (auto it = j.find("isForeground"); it != j.end()) {
        if (!it->is_boolean()) return fail("\"isForeground\" is not a boolean");
        m.isForeground = it->get<bool>();
    }
    if (auto it = j.find("duration"); it != j.end()) {
        if (!it->is_number_integer()) return fail("\"duration\" is not an integer");
        // An unsigned value such as 9223372036854775808 does not fit int64_t and would come out
        // negative, so it is refused before the conversion.
        if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            return fail("\"duration\" is out of range");
        m.duration = it->get<int64_t>();
    }
    return m;
}

// Finds the last entry whose level is not above the given one, which relies on ascending order.
// With entries (1, 60), (5, 30) and (10, 20), levels 1-4 give 60, 5-9 give 30, and 10 or more give
// 20. Level 0 lies below the table and gets the largest int, in effect an interval that never
// passes. An empty table means no interval at all.
int AdIntervalConfig::GetIntervalTime(int level) const {
    if (config.empty()) return 0;
    if (level < config.front().level) return 2147483647;
    for (size_t i = 0; i < config.size(); ++i) {
        if (i + 1 == config.size()) return config[i].interval_time;
        if (level >= config[i].level && level < config[i + 1].level) return config[i].interval_time;
    }
    return 0;
}

AdEvent::Handle AdEvent::Add(std::function<void()> handler) {
    // Handles count up from 1 and are not reused, so removing an old handle cannot hit a newer
    // handler.
    const Handle h = next_++;
    handlers_.emplace_back(h, std::move(handler));
    return h;
}

void AdEvent::Remove(Handle handle) {
    std::erase_if(handlers_, [handle](const auto& e) { return e.first == handle; });
}

void AdEvent::Invoke() const {
    // A handler removed during the raise is still called this time, and one added during it waits
    // for the next raise.
    const auto copy = handlers_;
    for (const auto& [h, fn] : copy)
        if (fn) fn();
}

// ---- the manager ----

AdManager::AdManager() = default;
// Defined here because the header only forward-declares DravoHelper, and unique_ptr needs the full
// type to delete it.
AdManager::~AdManager() = default;

void AdManager::Reflect(eng::Reflector<AdManager>& r) { r.Method("OnAppForeground", &AdManager::OnAppForeground); }

void AdManager::Init() {
    // A repeated Init keeps the existing helper.
    if (!m_DravoHelper) m_DravoHelper = std::make_unique<DravoHelper>();
    GameLog().Info("AdManager Init");
}

bool AdManager::CheckNetwork(const std::string& position) {
    const bool online = Utils::CheckNetworkOk();
    TLog::Add(TrackingPointPath::Default, "network_available",
              {BoxedValue("network_if"), BoxedValue(online ? 1 : 0), BoxedValue("ad_position"), BoxedValue(position)});
    return online;
}

// An empty position is logged as an error but does not stop the request; it goes on under
// "unlock_event".
std::string AdManager::DefaultPosition(const std::string& position) {
    if (!position.empty()) return position;
    GameLog().Error("广告位置字段必填，用于埋点");
    return "unlock_event";
}

void AdManager::StartRewardAd(int tu, Action onDoneCallback, Action onFailCallback, bool showLoading,
                              const std::string& position) {
    if (!CheckNetwork(position)) {
        GameLog().Warning("StartRewardAd network error");
        // The caller's failure action runs before the toast event, here and in the other failure
        // paths of this method.
        if (onFailCallback) onFailCallback();
        NetworkInvalidToastEvent.Invoke();
        return;
    }
    const std::string pos = DefaultPosition(position);
    GameLog().Info("[Ad]StartRewardAd: tu:[{0}]", tu);
    if (!m_DravoHelper) {
        // Requests before consent cannot reach the SDK; they fail like any other.
        GameLog().Warning("StartRewardAd before AdManager Init");
        if (onFailCallback) onFailCallback();
        AdFailedToastEvent.Invoke();
        return;
    }
    // The request can outlive the manager, so the failure action holds a reference that is tested
    // on use. If the manager is gone, the caller is still told and only the toast is dropped.
    eng::Ref<AdManager> self(this);
    Action fail = [self, onFailCallback = std::move(onFailCallback)] {
        if (onFailCallback) onFailCallback();
        if (AdManager* m = self.get()) m->AdFailedToastEvent.Invoke();
    };
    m_DravoHelper->StartRewardAd(tu, std::move(onDoneCallback), std::move(fail), showLoading, pos);
}

// Follows the same steps as StartRewardAd, but a failure reaches only the caller's action and
// raises no toast event.
void AdManager::StartFullscreenAd(int tu, std::vector<AdType> adTypes, Action onDoneCallback, Action onFailCallback,
                                  bool showLoading, const std::string& position) {
    if (!CheckNetwork(position)) {
        GameLog().Warning("StartFullscreenAd network error");
        if (onFailCallback) onFailCallback();
        return;
    }
    const std::string pos = DefaultPosition(position);
    GameLog().Info("[Ad]StartFullscreenAd: tu:[{0}]", tu);
    if (!m_DravoHelper) {
        GameLog().Warning("StartFullscreenAd before AdManager Init");
        if (onFailCallback) onFailCallback();
        return;
    }
    m_DravoHelper->StartFullScreenAd(tu, std::move(adTypes), std::move(onDoneCallback), std::move(onFailCallback),
                                     showLoading, pos);
}

void AdManager::StartSplashAd() {
    if (!m_DravoHelper) {
        GameLog().Warning("DravoTuCache DravoHelp has not been initialized, can't show switch ad");
        return;
    }
    m_DravoHelper->StartFeedsAd(AdConfig::TU_FullScreen_Common, kForegroundPosition, nullptr, nullptr);
}

void AdManager::OnAppForeground(const std::string& stateJson) {
    if (!m_DravoHelper) {
        GameLog().Warning("DravoTuCache DravoHelp has not been initialized, can't show switch ad");
        return;
    }
    // Tested before the message is parsed, so outside the allowed time background messages stop
    // here too.
    if (!AdsExt::Instance().IsTimeToShowSwitchAd()) {
        GameLog().Warning("DravoTuCache SplashAd timing, can't show switch ad");
        return;
    }
    std::string error;
    const std::optional<AppStateModel> state = AppStateModel::Parse(stateJson, &error);
    if (!state) {
        GameLog().Error("DravoTuCache OnAppForeground ignores a malformed message ({0}): {1}", error, stateJson);
        return;
    }
    if (!state->isForeground) {
        GameLog().Info("{0} OnAppBackground with duration {1}", kTag, state->duration);
        return;
    }
    GameLog().Info("DravoTuCache prepare check show switch ad");
    const int64_t interval = ABTestManager::Instance().GetSplashGapTime();
    // Both values must be in the same unit. An equal duration passes: with an interval of 30, a
    // duration of 30 goes on and 29 stops.
    if (state->duration < interval) {
        GameLog().Warning("{0} not show switch ad for duration {1} < {2}", kTag, state->duration, interval);
        return;
    }
    GameLog().Info("{0} Is show switch ad for duration {1} >= interval {2}", kTag, state->duration, interval);
    // The ad shown on return is subject to the same gate as interstitials.
    if (!InterAdUtils::CouldShowAd()) {
        GameLog().Warning("DravoTuCache Is inter ad run out, don't show switch ad");
        return;
    }
    GameLog().Info("DravoTuCache all pass through, show switch ad");
    // Only after every condition has passed, so a return without an ad leaves the boss walking.
    AdFloor::StopBoss();
    m_DravoHelper->StartFeedsAd(AdConfig::TU_FullScreen_Common, kForegroundPosition, nullptr, nullptr);
}

// Without a network, or before Init, the request ends without calling any of the four callbacks,
// onFail included.
void AdManager::StartInfoFlowAd(int tu, const std::string& uniqueId, InfoFlowType type, int x, int y, int width,
                                int height, std::function<void(int)> onShow, std::function<void(int)> onClick,
                                std::function<void(int)> onClose, std::function<void(int)> onFail,
                                const std::string& position) {
    if (!CheckNetwork(position)) {
        GameLog().Warning("StartInfoFlowAd network error");
        return;
    }
    const std::string pos = DefaultPosition(position);
    GameLog().Info("[Ad]StartInfoFlowAd: tu:[{0},uniqueId:{1}]", tu, uniqueId);
    if (!m_DravoHelper) return;
    // onClose is passed ahead of onClick, unlike this method's own parameter order. All four
    // callbacks have the same type, so the compiler would not notice a swap.
    m_DravoHelper->ShowInfoFlowAd(tu, uniqueId, type, x, y, width, height, std::move(onShow), std::move(onClose),
                                  std::move(onClick), std::move(onFail), pos);
}

void AdManager::HideInfoFlowAd(int tu, const std::string& uniqueId, bool bCache) {
    GameLog().Info("[Ad]HideInfoFlowAd: tu:[{0},uniqueId:{1}]", tu, uniqueId);
    if (m_DravoHelper) m_DravoHelper->HideInfoFlowAd(tu, uniqueId, bCache);
}

// The position is passed on as given, without the network test or the default. Before Init no
// callback runs.
void AdManager::StartNativePopupAd(int tu, const std::string& layoutName, Action onClick, Action onShow, Action onClose,
                                   Action onFail, const std::string& position) {
    if (m_DravoHelper)
        m_DravoHelper->StartNativePopupAd(tu, layoutName, std::move(onClick), std::move(onShow), std::move(onClose),
                                          std::move(onFail), position);
}

void AdManager::StartBannerAd(int tu, const std::string& /*uniqueId*/, Action onShown, const std::string& position) {
    if (!CheckNetwork(position)) {
        GameLog().Warning("StartBannerAd network error");
        return;
    }
    if (m_DravoHelper) m_DravoHelper->showBannerAd(tu, 0, std::move(onShown), position);
}

void AdManager::HideBannerAd(int tu) {
    if (m_DravoHelper) m_DravoHelper->hideBannerAd(tu);
}

// Before Init neither action runs, so a caller cannot count on an answer.
void AdManager::StartLumaroAd(int tu, Action onDoneCallback, Action onFailCallback) {
    GameLog().Info("[Ad]StartLumaroAd: tu:[{0}]", tu);
    if (m_DravoHelper) m_DravoHelper->StartLumaroAd(tu, std::move(onDoneCallback), std::move(onFailCallback));
}

// ---- the action queue ----

void AdManager::PostAction(Action action) {
    std::lock_guard lock(s_TaskMutex);
    s_TaskQueue.push_back(std::move(action));
}

// The action runs in the first drain after the delay, not at the exact moment. The wait is a
// coroutine of this manager, so unlike PostAction this needs an instance.
void AdManager::PostDelay(Action action, float delay) { StartCoroutine(DelayedPost(std::move(action), delay)); }

void AdManager::DrainTaskQueue() {
    for (;;) {
        Action action;
        {
            // The lock covers only taking the action out. It is released before the call, because
            // an action may itself use PostAction and this mutex cannot be locked twice by one
            // thread.
            std::lock_guard lock(s_TaskMutex);
            if (s_TaskQueue.empty()) return;
            action = std::move(s_TaskQueue.front());
            // Removed before it runs, so an action that throws is not tried again. If the second
            // of three throws, the first has run and the third stays queued.
            s_TaskQueue.pop_front();
        }
        if (!action) continue;
        try {
            action();
        } catch (const std::exception& e) {
            // The rest wait for the next frame.
            GameLog().Error("AdManager action failed: {0}", e.what());
            eng::CrashReporter::ReportException("AdManager.TaskQueue", e.what());
            return;
        } catch (...) {
            GameLog().Error("AdManager action failed");
            eng::CrashReporter::ReportException("AdManager.TaskQueue", "unknown exception");
            return;
        }
    }
}

// A snapshot: other threads may post as soon as the lock is released.
size_t AdManager::PendingActions() {
    std::lock_guard lock(s_TaskMutex);
    return s_TaskQueue.size();
}

void AdManager::ClearTaskQueue() {
    std::lock_guard lock(s_TaskMutex);
    s_TaskQueue.clear();
}

void AdManager::Update() { DrainTaskQueue(); }

void AdManager::OnDestroy() {
    // The queue is static and would outlive this object, so it is emptied here, before the base
    // class takes the singleton down.
    ClearTaskQueue();
    MonoSingleton<AdManager>::OnDestroy();
}

}  // namespace RKGame
