// The SDK's ad-material module, its mediation manager, the ad-view helper class, the executor the
// game's ad bridge posts loads to, and the host's cut-screen ad. Every call lands here on the
// thread the bridge chose; the module's state is guarded by one lock, and proxies are called with
// the lock released.
#include "android/KelboAds.h"

#include <cmath>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <set>

#include "android/JavaClassRegistry.h"
#include "android/JavaCollections.h"
#include "android/JavaRuntime.h"
#include "android/Kelbo.h"
#include "android/KelboInternal.h"
#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/input/Device.h"

namespace eng::java {
namespace {

using C = KelboClasses;
using A = KelboAdClasses;
// Note drops the oldest call before adding one, so the log never grows past this.
constexpr size_t kCallHistory = 512;
constexpr const char* kMaterialClass = "com.zentrac.android.mediation.api.Material";

// Failure codes the view listeners and the cut-screen listener hear.
constexpr int32_t kNoCache = -1, kNoNetwork = -3, kBusy = -4, kPlayFailed = -5;

// What is known of one ad unit. `loading` is set by StartLoad and cleared by Advance when the load
// falls due. Requests that join a running load count in `requests` but not as loads of their own:
// three joined requests that succeed give requests 3, loaded 1.
struct UnitState {
    AdUnitSettings settings;
    std::string source;
    std::optional<double> material;  ///< the eCPM of the held material
    bool loading = false;
    int requests = 0, loaded = 0, failed = 0, shows = 0;
};

/// A load in flight; its reports run on the worker once it is due.
struct PendingLoad {
    // `due` is measured on the AdsState::now clock, not in wall time.
    int32_t unit = 0;
    double due = 0;
    std::vector<std::function<void(bool)>> reports;
};

/// The ad on screen and how it ends.
struct ShowRecord {
    AdShowState state;
    std::function<void(bool ranOut)> onEnd;  ///< on the UI thread
    std::function<void()> onClick;           ///< on the UI thread
};

// The mutex guards everything here and is not recursive. Most code reaches the state through
// Locked, which also makes sure that the settings file has been read.
struct AdsState {
    std::mutex mutex;
    bool settingsRead = false;
    AdUnitSettings defaults;
    std::map<int32_t, UnitState> units;
    // nullopt means that the file, or SetOnline, has no say; Online() shows how these two combine
    // with deviceOnline.
    std::optional<bool> fileOnline, forcedOnline;
    bool deviceOnline = true;
    // A fixed starting seed makes the random outcomes repeat from run to run even when the file
    // gives no "seed".
    std::mt19937 rng{1};
    // Simulated seconds, the sum of the steps given to Advance. Nothing falls due unless Advance
    // is called.
    double now = 0;
    std::vector<PendingLoad> loads;
    std::optional<ShowRecord> show;
    bool autoClose = true;
    std::deque<AdCall> calls;
    std::vector<int32_t> cacheTuList;
    std::map<int32_t, std::pair<float, float>> templateSizes;
    // Units of the banners and native views on screen. It is a set, so showing the same unit twice
    // lists it once.
    std::set<int32_t> views;
    JavaObjectPtr module, mediation, helper;
};

AdsState& State() { return JavaRuntime::Get().State<AdsState>(); }

// ---- settings ----

bool ReadNumber(const Json& j, const char* key, double& out, const std::string& where) {
    // A missing key is no error: `out` keeps the value it came with, which is how a unit inherits
    // from the defaults.
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number()) {
        Debug::LogError("kelbo_ads.json: " + where + " \"" + key + "\" must be a number; it keeps its default");
        return false;
    }
    out = it->get<double>();
    return true;
}

// Overwrites only the fields that are present and of the right type, so `s` must already hold the
// values to fall back on.
void ReadUnitSettings(const Json& j, AdUnitSettings& s, const std::string& where) {
    if (!j.is_object()) {
        Debug::LogError("kelbo_ads.json: " + where + " must be an object; it keeps the defaults");
        return;
    }
    ReadNumber(j, "latency", s.latency, where);
    ReadNumber(j, "successRate", s.successRate, where);
    ReadNumber(j, "ecpm", s.ecpm, where);
    ReadNumber(j, "showSeconds", s.showSeconds, where);
    ReadNumber(j, "showFailRate", s.showFailRate, where);
    if (auto it = j.find("cached"); it != j.end()) {
        if (it->is_boolean())
            s.cached = it->get<bool>();
        else
            Debug::LogError("kelbo_ads.json: " + where + " \"cached\" must be true or false");
    }
    // Clamped after reading, so out-of-range numbers are pulled in rather than refused: a latency
    // of -2 becomes 0 and a successRate of 1.5 becomes 1. The eCPM is left as given.
    s.latency = std::max(0.0, s.latency);
    s.showSeconds = std::max(0.0, s.showSeconds);
    s.successRate = std::clamp(s.successRate, 0.0, 1.0);
    s.showFailRate = std::clamp(s.showFailRate, 0.0, 1.0);
}

void ReadSettings(AdsState& s) {
    // Set before the read, so a missing or broken file is tried once and not again at each later
    // call.
    s.settingsRead = true;
    auto text = AtomicFile::Read(JavaRuntime::Get().userDataDir() / "kelbo_ads.json");
    if (!text) return;
    Json j = TryParseJson(*text);
    if (j.is_discarded() || !j.is_object()) {
        Debug::LogError("kelbo_ads.json must hold one JSON object; the simulated ads use their defaults");
        return;
    }
    if (auto it = j.find("online"); it != j.end()) {
        if (it->is_boolean())
            s.fileOnline = it->get<bool>();
        else
            Debug::LogError("kelbo_ads.json: \"online\" must be true or false");
    }
    if (auto it = j.find("seed"); it != j.end()) {
        if (it->is_number_integer())
            s.rng.seed(static_cast<uint32_t>(it->get<int64_t>()));
        else
            Debug::LogError("kelbo_ads.json: \"seed\" must be an integer");
    }
    // Must come before "units", since each unit starts as a copy of the defaults and replaces only
    // the fields it names.
    if (auto it = j.find("defaults"); it != j.end()) ReadUnitSettings(*it, s.defaults, "\"defaults\"");
    if (auto it = j.find("units"); it != j.end()) {
        if (!it->is_object()) {
            Debug::LogError("kelbo_ads.json: \"units\" must be an object of ad units");
            return;
        }
        for (auto& [key, value] : it->items()) {
            int32_t unit = 0;
            try {
                size_t used = 0;
                long long n = std::stoll(key, &used);
                // stoll stops at the first character it cannot use, so "12abc" would pass as 12;
                // comparing the used length with the key refuses it. The range check comes before
                // the narrowing cast, which would otherwise turn a large number into some other
                // unit.
                if (used != key.size() || n < INT32_MIN || n > INT32_MAX) throw std::invalid_argument(key);
                unit = static_cast<int32_t>(n);
            } catch (const std::exception&) {
                Debug::LogError("kelbo_ads.json: \"" + key + "\" is not an ad unit number; skipped");
                continue;
            }
            AdUnitSettings settings = s.defaults;
            ReadUnitSettings(value, settings, "unit " + key);
            auto& u = s.units[unit];
            u.settings = settings;
            // A cached unit starts with material in hand, so it can be shown without a load first.
            if (settings.cached) u.material = settings.ecpm;
        }
    }
}

// The state with the settings file read; the caller holds the lock.
AdsState& Ready(AdsState& s) {
    if (!s.settingsRead) ReadSettings(s);
    return s;
}

// Finds the unit or creates it with the default settings, so units that the settings file does not
// list work too. Even a query such as hasCache creates the entry, which then appears in Snapshot.
UnitState& Unit(AdsState& s, int32_t unit) {
    auto [it, added] = s.units.try_emplace(unit);
    if (added) it->second.settings = s.defaults;
    return it->second;
}

// A value from SetOnline wins outright. Without one, both the file and the device must be online:
// with "online" true and an unreachable network the result is false, and a file that says nothing
// counts as online.
bool Online(const AdsState& s) {
    if (s.forcedOnline) return *s.forcedOnline;
    return s.fileOnline.value_or(true) && s.deviceOnline;
}

// True with the given probability. At 1 or above and at 0 or below no random number is drawn, so
// units with certain outcomes do not shift the seeded sequence for the others. At 0.25, a draw of
// 0.2 succeeds and one of 0.3 does not.
bool Draw(AdsState& s, double chance) {
    if (chance >= 1.0) return true;
    if (chance <= 0.0) return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(s.rng) < chance;
}

// Names the thread for the call log; a thread that is neither the SDK worker nor the UI thread is
// logged as "caller".
std::string ThreadName() {
    auto& runtime = JavaRuntime::Get();
    if (runtime.sdkWorker().IsCurrentThread()) return runtime.sdkWorker().name();
    if (runtime.uiThread().IsCurrentThread()) return runtime.uiThread().name();
    return "caller";
}

// Adds a call to the log that Snapshot returns. The caller must hold the lock.
void Note(AdsState& s, std::string method, std::vector<JavaValue> args) {
    if (s.calls.size() >= kCallHistory) s.calls.pop_front();
    s.calls.push_back({std::move(method), std::move(args), ThreadName()});
}

// Runs `fn` on the state under the lock, with the settings file already read. Reading first
// matters to setters too: otherwise a SetUnit made early would be overwritten when the file was
// read later. `fn` must not call Locked, or a helper that uses it such as Cached or Noted, because
// the mutex would be locked twice. Reports to listeners belong after it returns, since a listener
// may call straight back into the module.
template <class Fn>
auto Locked(Fn&& fn) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return fn(Ready(s));
}

/// Calls a method of a game proxy; what goes wrong there is the game's and only logged.
void Report(const JavaObjectPtr& proxy, std::string_view method, std::vector<JavaValue> args = {}) {
    if (!proxy) return;
    try {
        CallMethod(proxy, method, args, JavaKind::Void);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Kelbo ads: ").append(method).append(" on a listener failed: ").append(e.what()));
    }
}

// ---- loads ----

/// Starts a load of `unit` (or joins the one in flight); `report` runs on the worker with the outcome.
void StartLoad(int32_t unit, std::function<void(bool)> report) {
    Locked([&](AdsState& s) {
        auto& u = Unit(s, unit);
        // Counted before the search for a running load, so a request that joins one is counted as
        // well.
        ++u.requests;
        for (auto& load : s.loads)
            if (load.unit == unit) {
                // Joining keeps the first load's due time; the late request simply hears the same
                // outcome, perhaps sooner than a full latency.
                if (report) load.reports.push_back(std::move(report));
                return;
            }
        u.loading = true;
        // Nothing is decided yet: whether the load succeeds is settled in Advance when it falls
        // due. At now = 10 with a latency of 1.5 it is due at 11.5. A latency of 0 still waits for
        // the next Advance, so a report never arrives from inside the request itself.
        PendingLoad load{unit, s.now + u.settings.latency, {}};
        if (report) load.reports.push_back(std::move(report));
        s.loads.push_back(std::move(load));
    });
}

// Reports for callbacks that hear onFinished or onFailed. A null proxy gives an empty function,
// which StartLoad does not store; the load runs all the same.
std::function<void(bool)> LoadReport(JavaObjectPtr proxy) {
    if (!proxy) return {};
    return [proxy](bool ok) { Report(proxy, ok ? "onFinished" : "onFailed"); };
}

// The same for fetch callbacks, whose onSuccess also takes a material. They get a new object of
// the Material class that carries no data about the unit.
std::function<void(bool)> FetchReport(JavaObjectPtr proxy) {
    if (!proxy) return {};
    return [proxy](bool ok) {
        if (ok)
            Report(proxy, "onSuccess", {JavaValue(std::make_shared<JObject>(kMaterialClass))});
        else
            Report(proxy, "onFailed");
    };
}

// ---- shows ----

/// Whether a show may start, and the failure code when it may not.
struct Taken {
    bool ok = false;
    int32_t code = 0;
};

/// Takes the unit's material for a show (the caller holds the lock).
Taken Take(AdsState& s, int32_t unit) {
    auto& u = Unit(s, unit);
    if (s.show) return {false, kBusy};
    if (!Online(s)) return {false, kNoNetwork};
    if (!u.material) return {false, kNoCache};
    u.material.reset();  // a show uses the material up, played or not
    // The draw is for success, hence the 1.0 minus: a showFailRate of 0.25 plays with a chance of
    // 0.75, and a rate of 0 always plays.
    if (!Draw(s, 1.0 - u.settings.showFailRate)) return {false, kPlayFailed};
    ++u.shows;
    return {true, 0};
}

/// Starts a full-screen show (the caller holds the lock); `onEnd` and `onClick` run on the UI thread.
void Begin(AdsState& s, int32_t unit, AdShowKind kind, std::string layout, std::function<void(bool)> onEnd,
           std::function<void()> onClick) {
    const double seconds = Unit(s, unit).settings.showSeconds;
    // The countdown starts at the full length. A length of 0 makes the show closable from the
    // start, so with auto-close on the next Advance ends it.
    s.show = ShowRecord{AdShowState{unit, kind, std::move(layout), seconds, seconds, seconds <= 0}, std::move(onEnd),
                        std::move(onClick)};
}

/// Ends the show on screen from any thread; its reports run on the UI thread.
bool End(bool onlyRanOut) {
    std::optional<ShowRecord> ended;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (!s.show || (onlyRanOut && !s.show->state.closable)) return false;
        // The record is taken out under the lock, so of two threads that end the same show only
        // one gets it and the end is reported once. The reset is needed because an optional that
        // has been moved from still holds a value, and Take would go on answering kBusy.
        ended = std::move(s.show);
        s.show.reset();
    }
    // Tells a show that played to its end from one closed early, which decides the reward.
    const bool ranOut = ended->state.remaining <= 0;
    JavaRuntime::Get().uiThread().Post([end = std::move(ended->onEnd), ranOut] {
        if (end) end(ranOut);
    });
    return true;
}

// The order matters, as the callers fill this by position: reward, click, close, fetch.
struct ShowProxies {
    JavaObjectPtr reward, click, close, fetch;
};

// The fetch callback is called at once on the calling thread; reward, click and close come later
// on the UI thread. The log entry is made before Take, so refused shows are in the call history
// too.
void ShowFullScreen(int32_t unit, AdShowKind kind, const ShowProxies& p, std::string method,
                    std::vector<JavaValue> args) {
    Taken taken = Locked([&](AdsState& s) {
        Note(s, std::move(method), std::move(args));
        Taken t = Take(s, unit);
        if (!t.ok) return t;
        const bool rewards = kind == AdShowKind::Incentive;
        Begin(
            s, unit, kind, {},
            [p, rewards](bool ranOut) {
                // Only an incentive ad that ran out pays, and the reward is reported before the
                // close. With showSeconds 15, closing after 10 leaves 5 remaining, so the listener
                // hears onMaterialClose alone.
                if (rewards && ranOut) Report(p.reward, "onRewarded", {JavaValue(1.0f), JavaValue("reward")});
                Report(p.close, "onMaterialClose");
            },
            [p] { Report(p.click, "onMaterialClick"); });
        return t;
    });
    // The show's start, or why there is none, goes to the fetch callback.
    if (taken.ok)
        Report(p.fetch, "onSuccess", {JavaValue(std::make_shared<JObject>(kMaterialClass))});
    else
        Report(p.fetch, "onFailed");
}

// Follows the same path as ShowFullScreen with one listener for everything. The popup occupies the
// single show slot, but it gives no reward, and a refusal passes its code to onShowFailed.
void ShowNativePopup(int32_t unit, std::string layout, JavaObjectPtr listener, std::vector<JavaValue> args) {
    Taken taken = Locked([&](AdsState& s) {
        Note(s, "showNativeAdByPopup", std::move(args));
        Taken t = Take(s, unit);
        if (!t.ok) return t;
        Begin(
            s, unit, AdShowKind::NativePopup, layout, [listener](bool) { Report(listener, "onClose"); },
            [listener] { Report(listener, "onClick"); });
        return t;
    });
    if (taken.ok)
        Report(listener, "onShown");
    else
        Report(listener, "onShowFailed", {JavaValue(taken.code)});
}

/// Banners and native views stay on screen until removed.
void ShowView(int32_t unit, JavaObjectPtr listener, std::string method, std::vector<JavaValue> args) {
    Taken taken = Locked([&](AdsState& s) {
        Note(s, std::move(method), std::move(args));
        auto& u = Unit(s, unit);
        if (!Online(s)) return Taken{false, kNoNetwork};
        if (!u.material) return Taken{false, kNoCache};
        u.material.reset();
        ++u.shows;
        s.views.insert(unit);
        return Taken{true, 0};
    });
    if (taken.ok)
        Report(listener, "onShown");
    else
        Report(listener, "onShowFailed", {JavaValue(taken.code)});
}

// ---- Java classes ----

class JPellum final : public JObject {
public:
    JPellum() : JObject(C::kPellum) {}
};
class JMediation final : public JObject {
public:
    JMediation() : JObject(A::kMediationManager) {}
};
class JAdHelper final : public JObject {
public:
    JAdHelper() : JObject(A::kPlinthAdHelper) {}
};
class JExecutor final : public JObject {
public:
    JExecutor() : JObject(A::kExecutorService) {}
};

// Creates a shared object on first use. The slot is named by a pointer to member, so the state is
// touched only inside Locked. `make` runs under the lock and must not use Locked itself.
template <class Make>
JavaObjectPtr Once(JavaObjectPtr AdsState::*slot, Make make) {
    return Locked([&](AdsState& s) {
        if (!(s.*slot)) s.*slot = make();
        return s.*slot;
    });
}

JavaObjectPtr Mediation() {
    return Once(&AdsState::mediation, [] { return std::make_shared<JMediation>(); });
}

// Elements that do not unbox to a 32-bit integer are skipped without a message, and a null list
// gives an empty result.
std::vector<int32_t> Units(const std::shared_ptr<JArrayList>& list) {
    std::vector<int32_t> out;
    if (!list) return out;
    for (auto& v : list->Elements()) {
        JavaValue plain = Unbox(v);
        if (auto* i = plain.Get<int32_t>()) out.push_back(*i);
    }
    return out;
}

// Picks the candidate whose held material has the highest eCPM. Candidates without material are
// passed over, and 0 is returned when none has any.
int32_t Highest(const std::shared_ptr<JArrayList>& candidates) {
    auto units = Units(candidates);
    return Locked([&](AdsState& s) {
        Note(s, "getHighestEcpmMaterialSpace", {JavaValue(candidates)});
        int32_t best = 0;
        double bestEcpm = 0;
        bool found = false;
        for (int32_t unit : units) {
            auto& u = Unit(s, unit);
            // `found` lets the first candidate with material win even at an eCPM of 0 or below.
            // The strict comparison keeps the earlier one on a tie: units 11, 12 and 13 at 3.0,
            // 5.0 and 5.0 give 12.
            if (u.material && (!found || *u.material > bestEcpm)) {
                best = unit;
                bestEcpm = *u.material;
                found = true;
            }
        }
        return best;
    });
}

// Gives 0.0 when the unit holds nothing, which looks the same as material with an eCPM of 0;
// Cached tells the two apart.
double Ecpm(int32_t unit) {
    return Locked([&](AdsState& s) {
        auto& u = Unit(s, unit);
        return u.material ? *u.material : 0.0;
    });
}

bool Cached(int32_t unit) {
    return Locked([&](AdsState& s) { return Unit(s, unit).material.has_value(); });
}

// Notes the call and stores the kind of source for Snapshot. It starts no load, and a later call
// for the same unit replaces the earlier source.
void SetSource(int32_t unit, const char* source, std::string method, std::vector<JavaValue> args) {
    Locked([&](AdsState& s) {
        Note(s, std::move(method), std::move(args));
        Unit(s, unit).source = source;
    });
}

void Noted(std::string method, std::vector<JavaValue> args) {
    Locked([&](AdsState& s) { Note(s, std::move(method), std::move(args)); });
}

// The request and fetch methods all end in StartLoad and differ only in how the callback is told.
// The kind of ad is not part of the load, so an incentive fetch and a popup fetch for the same
// unit share one load and one material.
void RegisterModule() {
    ClassBuilder(C::kPellum)
        .Method("requestMaterialBySourceName",
                [](JPellum&, int32_t unit, JavaObjectPtr callback) {
                    Noted("requestMaterialBySourceName", {unit, JavaValue(callback)});
                    StartLoad(unit, LoadReport(callback));
                })
        .Method("requestMaterialBySourceName",
                [](JPellum&, int32_t unit) {
                    Noted("requestMaterialBySourceName", {unit});
                    StartLoad(unit, {});
                })
        .Method("setTemplateSize",
                [](JPellum&, int32_t unit, float width, float height) {
                    Locked([&](AdsState& s) {
                        Note(s, "setTemplateSize", {unit, width, height});
                        s.templateSizes[unit] = {width, height};
                    });
                })
        .Method("fetchIncentiveMaterialByNet",
                [](JPellum&, int32_t unit, JavaObjectPtr callback) {
                    Noted("fetchIncentiveMaterialByNet", {unit, JavaValue(callback)});
                    StartLoad(unit, FetchReport(callback));
                })
        .Method("fetchPopupMaterialByNet",
                [](JPellum&, int32_t unit, JavaObjectPtr callback) {
                    Noted("fetchPopupMaterialByNet", {unit, JavaValue(callback)});
                    StartLoad(unit, FetchReport(callback));
                })
        .Method("fetchEmbeddedMaterialByNet",
                [](JPellum&, int32_t unit, JavaObjectPtr callback) {
                    Noted("fetchEmbeddedMaterialByNet", {unit, JavaValue(callback)});
                    StartLoad(unit, FetchReport(callback));
                })
        .Method("fetchStripMaterialByNet",
                [](JPellum&, int32_t unit, JavaObjectPtr callback) {
                    Noted("fetchStripMaterialByNet", {unit, JavaValue(callback)});
                    StartLoad(unit, FetchReport(callback));
                })
        .Method("showIncentive",
                [](JPellum&, JavaObjectPtr activity, int32_t unit, JavaObjectPtr reward, JavaObjectPtr click,
                   JavaObjectPtr close, JavaObjectPtr fetch, bool record, std::shared_ptr<JHashMap> a,
                   std::shared_ptr<JHashMap> b) {
                    ShowFullScreen(unit, AdShowKind::Incentive, {reward, click, close, fetch}, "showIncentive",
                                   {JavaValue(activity), unit, JavaValue(reward), JavaValue(click), JavaValue(close),
                                    JavaValue(fetch), record, JavaValue(a), JavaValue(b)});
                })
        .Method("showIncentive",
                [](JPellum&, int32_t unit, JavaObjectPtr reward, JavaObjectPtr click, JavaObjectPtr close,
                   JavaObjectPtr fetch, bool record) {
                    ShowFullScreen(
                        unit, AdShowKind::Incentive, {reward, click, close, fetch}, "showIncentive",
                        {unit, JavaValue(reward), JavaValue(click), JavaValue(close), JavaValue(fetch), record});
                })
        .Method("showMaterialByPopup",
                [](JPellum&, int32_t unit, JavaObjectPtr click, JavaObjectPtr close, JavaObjectPtr fetch,
                   JavaObjectPtr reward, bool record, std::shared_ptr<JHashMap> a, std::shared_ptr<JHashMap> b) {
                    // Java passes the reward listener after the fetch callback here, while
                    // ShowProxies wants it first. The log keeps the Java order. A popup pays no
                    // reward, so that listener is not called.
                    ShowFullScreen(unit, AdShowKind::Popup, {reward, click, close, fetch}, "showMaterialByPopup",
                                   {unit, JavaValue(click), JavaValue(close), JavaValue(fetch), JavaValue(reward),
                                    record, JavaValue(a), JavaValue(b)});
                })
        .Method("hasCache", [](JPellum&, int32_t unit) { return Cached(unit); })
        .Method("getHighestEcpmMaterialSpace",
                [](JPellum&, std::shared_ptr<JArrayList> candidates) { return Highest(candidates); })
        .Method("allowRequestMaterial", [](JPellum&, int32_t) { return Locked([](AdsState& s) { return Online(s); }); })
        .Method("getMediationManager", [](JPellum&) { return Mediation(); })
        .Register();

    ClassBuilder(A::kMediationManager)
        .Method("createIncentiveSource",
                [](JMediation&, int32_t u) { SetSource(u, "incentive", "createIncentiveSource", {u}); })
        .Method("createPopupSource", [](JMediation&, int32_t u) { SetSource(u, "popup", "createPopupSource", {u}); })
        .Method("createSplashSource", [](JMediation&, int32_t u) { SetSource(u, "splash", "createSplashSource", {u}); })
        .Method("createStripSource", [](JMediation&, int32_t u) { SetSource(u, "strip", "createStripSource", {u}); })
        .Method("createEmbeddedSource",
                [](JMediation&, int32_t u, int32_t count) {
                    SetSource(u, "embedded", "createEmbeddedSource", {u, count});
                })
        .Method("setCacheTuList",
                [](JMediation&, std::shared_ptr<JArrayList> list, JavaObjectPtr strategy) {
                    // Stores the units in place of the earlier list, and a null list clears it.
                    // Neither the list nor the strategy starts a load; both are only kept for
                    // Snapshot.
                    auto units = Units(list);
                    Locked([&](AdsState& s) {
                        Note(s, "setCacheTuList", {JavaValue(list), JavaValue(strategy)});
                        s.cacheTuList = units;
                    });
                })
        .Method("peekMaterialEcpm", [](JMediation&, int32_t unit) { return Ecpm(unit); })
        .Register();
    // The field is read through a function, so the manager is created on first access and is the
    // same object that getMediationManager returns.
    ClassBuilder(A::kMediationHolder).Field("mediationManager", [] { return JavaValue(Mediation()); }).Register();
}

void RegisterHelper() {
    ClassBuilder(A::kPlinthAdHelper)
        .Constructor([] { return std::make_shared<JAdHelper>(); })
        .Static("showNativeAdByPopup",
                [](int32_t unit, JavaObjectPtr activity, std::string layout, JavaObjectPtr listener,
                   std::shared_ptr<JHashMap> map) {
                    ShowNativePopup(unit, layout, listener,
                                    {unit, JavaValue(activity), layout, JavaValue(listener), JavaValue(map)});
                })
        .Static(
            "showBannerAd",
            [](int32_t unit, JavaObjectPtr activity, int32_t type, int32_t zero, JavaObjectPtr listener) {
                ShowView(unit, listener, "showBannerAd", {unit, JavaValue(activity), type, zero, JavaValue(listener)});
            })
        .Static("removeBannerAd",
                [](JavaObjectPtr activity) {
                    Locked([&](AdsState& s) {
                        Note(s, "removeBannerAd", {JavaValue(activity)});
                        s.views.clear();
                    });
                })
        .Static("showNativeAd",
                [](std::string id, int32_t unit, JavaObjectPtr activity, std::string layout, int32_t left, int32_t top,
                   int32_t width, int32_t height, JavaObjectPtr listener, std::shared_ptr<JHashMap> map) {
                    ShowView(unit, listener, "showNativeAd",
                             {id, unit, JavaValue(activity), layout, left, top, width, height, JavaValue(listener),
                              JavaValue(map)});
                })
        .Static("showNativeAd",
                [](std::string id, int32_t unit, JavaObjectPtr activity, int32_t left, int32_t top, int32_t width,
                   int32_t height, std::string layout, JavaObjectPtr listener, std::string border, int32_t padding,
                   int32_t corner, std::shared_ptr<JHashMap> map) {
                    // This overload has the layout after the size and adds border, padding and
                    // corner. These extras are only logged; the show itself depends on the unit
                    // and the listener, as in the shorter overload.
                    ShowView(unit, listener, "showNativeAd",
                             {id, unit, JavaValue(activity), left, top, width, height, layout, JavaValue(listener),
                              border, padding, corner, JavaValue(map)});
                })
        .Static("removeNativeAd",
                [](JavaObjectPtr activity) {
                    Locked([&](AdsState& s) {
                        Note(s, "removeNativeAd", {JavaValue(activity)});
                        s.views.clear();
                    });
                })
        .Static("onNativeAdViewShown", [](std::string id) { Noted("onNativeAdViewShown", {id}); })
        .Static("onNativeAdViewHidden",
                [](std::string id, JavaObjectPtr activity) {
                    Noted("onNativeAdViewHidden", {id, JavaValue(activity)});
                })
        .Static("clickOnCurrentIconAd",
                [](int32_t unit, JavaObjectPtr activity) {
                    Noted("clickOnCurrentIconAd", {unit, JavaValue(activity)});
                })
        .Static("fetchIconAdByNet",
                [](int32_t unit, JavaObjectPtr callback) {
                    Noted("fetchIconAdByNet", {unit, JavaValue(callback)});
                    StartLoad(unit, FetchReport(callback));
                })
        .Static("destroyIconAd", [](int32_t unit) { Noted("destroyIconAd", {unit}); })
        .Static("getCurrentIconAdImageUrl",
                [](int32_t unit) {
                    Noted("getCurrentIconAdImageUrl", {unit});
                    return std::string();
                })
        .Static("loadLumaroAd",
                [](int32_t unit, JavaObjectPtr callback) {
                    Noted("loadLumaroAd", {unit, JavaValue(callback)});
                    StartLoad(unit, LoadReport(callback));
                })
        .Static("hasLumaroCache", [](int32_t unit) { return Cached(unit); })
        .Static("destroyLumaroCache",
                [](int32_t unit) {
                    Locked([&](AdsState& s) {
                        Note(s, "destroyLumaroCache", {unit});
                        // Drops only the held material. A load in flight goes on and may fill the
                        // unit again.
                        Unit(s, unit).material.reset();
                    });
                })
        .Static("recordLumaroAdImpression", [](int32_t unit) { Noted("recordLumaroAdImpression", {unit}); })
        .Static("getLumaroIconUrl", [](int32_t) { return std::string(); })
        .Static("getLumaroAppName", [](int32_t) { return std::string(); })
        .Static("getLumaroPkgName", [](int32_t) { return std::string(); })
        .Static("clickLumaroAd", [](int32_t unit) { Noted("clickLumaroAd", {unit}); })
        .Static("getLumaroSSPId", [](int32_t) { return int32_t(0); })
        .Static("getLumaroMediaType", [](int32_t) { return int32_t(0); })
        .Static("getLumaroEcpm", [](int32_t unit) { return Ecpm(unit); })
        .Static("getLumaroPID", [](int32_t) { return std::string(); })
        .Register();
}

// An executor object has no thread of its own: tasks from each of them go to the one SDK worker,
// where load reports run as well. A task that blocks therefore holds up those reports.
void RegisterExecutor() {
    ClassBuilder(A::kExecutors)
        .Static("newSingleThreadExecutor", [] { return std::make_shared<JExecutor>(); })
        .Register();
    // One thread, tasks in the order handed over: the SDK's worker.
    ClassBuilder(A::kExecutorService)
        .Method(
            "execute",
            [](JExecutor&, JavaObjectPtr runnable) {
                // Thrown on the calling thread before anything is posted, as Java's own executors
                // do for a null task.
                if (!runnable) throw JavaThrowable("java.lang.NullPointerException", "execute(null)");
                JavaRuntime::Get().sdkWorker().Post([runnable] { CallMethod(runnable, "run", {}, JavaKind::Void); });
            })
        .Register();
}

// Registers the listener and callback types by name as interfaces, along with the plain Material
// class whose objects the successful fetch reports hand over.
void RegisterInterfaces() {
    for (const char* name : {"com.voltrik.business.func.pellum.PellumManager$OnIncentiveMaterialFetchCallback",
                             "com.voltrik.business.func.pellum.PellumManager$OnPopupMaterialFetchCallback",
                             "com.voltrik.business.func.pellum.PellumManager$OnEmbeddedMaterialFetchCallback",
                             "com.voltrik.business.func.pellum.PellumManager$OnStripMaterialFetchCallback",
                             "com.zentrac.android.mediation.api.LoadMaterialCallBack",
                             "com.zentrac.android.mediation.api.OnMaterialClickListener",
                             "com.zentrac.android.mediation.api.OnMaterialCloseListener",
                             "com.zentrac.android.mediation.api.IIncentiveMaterialListener",
                             "com.zentrac.android.mediation.api.CacheTuRequestStrategy",
                             "com.voltrik.business.ad.VKAdManager$VKBannerAdListener",
                             "com.voltrik.business.ad.VKAdManager$VKNativeAdListener"})
        ClassBuilder(name).Interface().Register();
    ClassBuilder(kMaterialClass).Register();
}

}  // namespace

// Called through Once in Kelbo.cpp while the KelboState lock is held, so it must stay a plain
// construction that takes no lock on that state.
JavaObjectPtr MakePellumModule() { return std::make_shared<JPellum>(); }

void RegisterKelboAdClasses() {
    RegisterInterfaces();
    RegisterModule();
    RegisterHelper();
    RegisterExecutor();
}

// The whole attempt runs on the UI thread, so the caller gets no result back and the listener
// hears it later. A text that is not entirely a number, such as "12x", is logged and reported as
// onShowFail.
void SimulateCutScreenAd(const std::string& unitText, JavaObjectPtr listener) {
    JavaRuntime::Get().uiThread().Post([unitText, listener] {
        int32_t unit = 0;
        try {
            size_t used = 0;
            unit = std::stoi(unitText, &used);
            if (used != unitText.size()) throw std::invalid_argument(unitText);
        } catch (const std::exception&) {
            Debug::LogError("showCutScreenAd: \"" + unitText + "\" is not an ad unit");
            Report(listener, "onShowFail");
            return;
        }
        Taken taken = Locked([&](AdsState& s) {
            Taken t = Take(s, unit);
            // There is no click handler, so ClickShow on this ad returns true and calls nobody.
            // onClose is posted to the UI thread, which is still busy here, so it follows
            // onShowSuccess.
            if (t.ok) Begin(s, unit, AdShowKind::Splash, {}, [listener](bool) { Report(listener, "onClose"); }, {});
            return t;
        });
        // The failure code from Take is not passed on; this listener hears only that the show
        // failed.
        Report(listener, taken.ok ? "onShowSuccess" : "onShowFail");
    });
}

// ---- the public face ----

void KelboAds::Advance(double seconds) {
    if (!JavaRuntime::IsRunning()) return;
    std::optional<bool> device;
    // Without a current Player the last known device state stays in force.
    if (Player::Current()) device = Network::reachability() != NetworkReachability::NotReachable;
    std::vector<std::pair<std::vector<std::function<void(bool)>>, bool>> finished;
    bool ranOut = false;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        Ready(s);
        if (device) s.deviceOnline = *device;
        // A negative step counts as 0, so the clock never runs backwards.
        s.now += std::max(0.0, seconds);
        for (auto it = s.loads.begin(); it != s.loads.end();) {
            if (it->due > s.now) {
                ++it;
                continue;
            }
            auto& u = Unit(s, it->unit);
            // The network matters at the moment the load falls due, not when it was requested.
            // Offline, the load fails without drawing a random number.
            const bool ok = Online(s) && Draw(s, u.settings.successRate);
            u.loading = false;
            if (ok) {
                // Takes the eCPM set at this moment, so a SetUnit made during the load applies. A
                // failed load does not touch material that the unit already holds.
                u.material = u.settings.ecpm;
                ++u.loaded;
            } else {
                ++u.failed;
            }
            // The reports are moved out before the erase destroys the entry. With it gone, the
            // next request for this unit starts a new load instead of joining.
            finished.emplace_back(std::move(it->reports), ok);
            it = s.loads.erase(it);
        }
        if (s.show && !s.show->state.closable) {
            // Stops at exactly 0: with 0.5 left, a step of 2 gives 0 and makes the show closable.
            s.show->state.remaining = std::max(0.0, s.show->state.remaining - std::max(0.0, seconds));
            s.show->state.closable = s.show->state.remaining <= 0;
        }
        // Checked at each step, not only when the countdown ends, so a show that ran out while
        // auto-close was off is closed by the first Advance after it is turned on.
        ranOut = s.show && s.show->state.closable && s.autoClose;
    }
    if (!finished.empty())
        JavaRuntime::Get().sdkWorker().Post([finished = std::move(finished)] {
            for (auto& [reports, ok] : finished)
                for (auto& report : reports) report(ok);
        });
    // The lock was released in between, so another thread may have closed this show and begun a
    // new one. Passing true makes End check again, and a new ad that is still counting down is
    // left alone.
    if (ranOut) End(true);
}

// Waits for work already posted but does not move the clock, so loads that are not yet due stay
// pending.
void KelboAds::WaitIdle() {
    if (!JavaRuntime::IsRunning()) return;
    auto& runtime = JavaRuntime::Get();
    // The two threads hand each other work (a show posted from the worker), so wait a few rounds.
    for (int i = 0; i < 4; ++i) {
        runtime.sdkWorker().WaitIdle();
        runtime.uiThread().WaitIdle();
    }
}

// True while work is queued, a load is in flight or a full-screen show is up. Banners and native
// views do not count, since they have no end of their own.
bool KelboAds::Busy() {
    if (!JavaRuntime::IsRunning()) return false;
    auto& runtime = JavaRuntime::Get();
    if (!runtime.sdkWorker().Idle() || !runtime.uiThread().Idle()) return true;  // a request on its way in
    return Locked([](AdsState& s) { return !s.loads.empty() || s.show.has_value(); });
}

std::optional<AdShowState> KelboAds::CurrentShow() {
    return Locked([](AdsState& s) { return s.show ? std::optional<AdShowState>(s.show->state) : std::nullopt; });
}

// Closes the show even before it has run out, in which case an incentive ad gives no reward.
bool KelboAds::CloseShow() { return End(false); }

bool KelboAds::ClickShow() {
    std::function<void()> click;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (!s.show) return false;
        // Copied, because the show stays on screen after a click and can be clicked again; the
        // copy also outlives a show that ends before the UI thread gets to it.
        click = s.show->onClick;
    }
    if (click) JavaRuntime::Get().uiThread().Post(click);
    return true;
}

void KelboAds::SetAutoClose(bool autoClose) {
    Locked([&](AdsState& s) { s.autoClose = autoClose; });
}

// nullopt removes the override and returns to the file's and the device's state. Loads in flight
// are affected too, as they look at the network only when due.
void KelboAds::SetOnline(std::optional<bool> online) {
    Locked([&](AdsState& s) { s.forcedOnline = online; });
}

// A load in flight keeps its due time but ends by the new success rate and eCPM. With `cached`
// false, material already held stays, with the eCPM it was loaded at.
void KelboAds::SetUnit(int32_t unit, const AdUnitSettings& settings) {
    Locked([&](AdsState& s) {
        auto& u = Unit(s, unit);
        u.settings = settings;
        if (settings.cached) u.material = settings.ecpm;
    });
}

// Removes the held material as if it had gone stale, so the next show fails with kNoCache until a
// load succeeds.
void KelboAds::Expire(int32_t unit) {
    Locked([&](AdsState& s) { Unit(s, unit).material.reset(); });
}

// Copies everything under one lock, so the parts agree with one another. Units come in ascending
// order of number, because they are kept in a map.
KelboAdsSnapshot KelboAds::Snapshot() {
    return Locked([](AdsState& s) {
        KelboAdsSnapshot snap;
        snap.online = Online(s);
        for (auto& [unit, u] : s.units)
            snap.units.push_back({unit, u.source, u.loading, u.material.has_value(), u.material.value_or(0.0),
                                  u.requests, u.loaded, u.failed, u.shows});
        if (s.show) snap.show = s.show->state;
        snap.calls.assign(s.calls.begin(), s.calls.end());
        snap.cacheTuList = s.cacheTuList;
        snap.templateSizes = s.templateSizes;
        snap.bannersShown.assign(s.views.begin(), s.views.end());
        return snap;
    });
}

std::filesystem::path KelboAds::SettingsFile() { return JavaRuntime::Get().userDataDir() / "kelbo_ads.json"; }

}  // namespace eng::java
