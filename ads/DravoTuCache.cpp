/*
 * Loads ad units ahead of need and picks which one a show should use. Init reads the unit sets and
 * the queue, stamps every listed unit with the start time, then starts two routines: a first pass
 * over the queue and a later endless sweep for old units. These routines and the refills after a
 * show all request through CacheTu, which marks the unit as loading until OnCacheTuEnd clears the
 * mark and records the request time the sweep compares against. An empty queue turns off the first
 * pass, the sweep and the refills, though FindHighestEcpmTu still answers from the sets. Each
 * routine checks mAlive after a wait before it touches a member again.
 */
#include "ads/DravoTuCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <tuple>

#include "ads/AdsExt.h"
#include "ads/DravoAdLoader.h"
#include "ads/DravoHelper.h"
#include "ads/VKAdManager.h"
#include "data/TimeUtil.h"
#include "engine/Component.h"
#include "engine/CrashReporter.h"
#include "engine/Json.h"
#include "engine/Screen.h"
#include "framework/Text.h"
#include "services/Dravo.h"
#include "shell/GameLog.h"
#include "ui/UIRoot.h"

namespace RKGame {
namespace {

using T = DravoTuCache::CacheTuType;
// Seconds between two requests of a pass or refill, so that a whole kind is not asked for at once.
constexpr float kUnitGap = 0.8f;
// Seconds waited after each queue group. With the built-in groups of 4 and 5 units, the second
// group starts about 4 * 0.8 + 60 = 63.2 s after the first.
constexpr float kGroupGap = 60.0f;
// Seconds before the sweep starts. The built-in first pass takes about 127 s, gaps included, so it
// is over by then.
constexpr float kListenerDelay = 360.0f;
constexpr float kSweepGap = 5.0f;

std::string Join(const std::vector<int>& units) {
    std::string s;
    for (int u : units) s.append(s.empty() ? "" : ",").append(std::to_string(u));
    return s;
}

// Copies the set into a vector because Join takes only that; the result keeps the set's ascending
// order.
template <class Set>
std::string JoinSet(const Set& units) {
    return Join(std::vector<int>(units.begin(), units.end()));
}

// Canvas units to screen pixels, halves to even; 0 stays 0.
float ToPixels(float units) {
    // Without a UI root or a canvas width there is no ratio, so the value is returned unscaled.
    // Heights are scaled by the width ratio too: on a 1440 px screen with a 1080 unit canvas, 900
    // x 471 becomes 1200 x 628.
    UIRoot* root = UIRoot::Instance();
    const float canvasWidth = root ? root->CanvasSize().x : 0.0f;
    if (canvasWidth <= 0) return units;
    return static_cast<float>(std::nearbyint(static_cast<double>(eng::Screen::width()) / canvasWidth * units));
}

// A "cache_tu_configure" list of units; false when present and not an array of integers.
bool ReadUnits(const eng::Json& j, const char* key, std::optional<std::vector<int>>& out) {
    auto it = j.find(key);
    // A missing or null key is valid and leaves `out` unset, which the caller can tell apart from
    // an empty array.
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_array()) return false;
    std::vector<int> units;
    for (auto& v : *it) {
        if (!v.is_number_integer()) return false;
        // Read as 64 bits so that the range can be checked before narrowing; a value beyond int is
        // rejected rather than wrapped into another unit's number.
        const int64_t n = v.get<int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) return false;
        units.push_back(static_cast<int>(n));
    }
    // Assigned only once the whole array has passed, so a bad element never leaves half a list
    // behind.
    out = std::move(units);
    return true;
}

// The parsed parameter. An unset list and an empty one have the same effect later: the kind ends
// up with no units.
struct CacheTuConfigModel {
    std::optional<std::vector<int>> rewarded_tu, interstitial_tu, feeded_tu, banner_tu, full_screen_tu, splash_tu;
    std::optional<std::vector<std::vector<int>>> post_queue;
};

// Throws std::exception with the reason when the text is not the model.
CacheTuConfigModel ParseModel(const std::string& text) {
    eng::Json j = eng::ParseJson(text);
    if (!j.is_object()) throw std::runtime_error("cache_tu_configure is not a JSON object");
    CacheTuConfigModel m;
    const std::pair<const char*, std::optional<std::vector<int>>*> lists[] = {
        {"rewarded_tu", &m.rewarded_tu}, {"interstitial_tu", &m.interstitial_tu}, {"feeded_tu", &m.feeded_tu},
        {"banner_tu", &m.banner_tu},     {"full_screen_tu", &m.full_screen_tu},   {"splash_tu", &m.splash_tu}};
    // One bad list rejects the whole text, so a configuration is never applied in part.
    for (auto& [key, slot] : lists)
        if (!ReadUnits(j, key, *slot))
            throw std::runtime_error(std::string("\"").append(key).append("\" is not a list of ad units"));
    if (auto it = j.find("post_queue"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw std::runtime_error("\"post_queue\" is not a list of groups");
        std::vector<std::vector<int>> groups;
        for (auto& g : *it) {
            // Wraps the group in a one-key object so that ReadUnits can check it. ReadUnits
            // accepts null as absent, hence the extra test for unset units; an empty group passes
            // and only costs the first pass its group wait.
            eng::Json holder = {{"g", g}};
            std::optional<std::vector<int>> units;
            if (!ReadUnits(holder, "g", units) || !units)
                throw std::runtime_error("\"post_queue\" holds a group that is not a list of ad units");
            groups.push_back(std::move(*units));
        }
        m.post_queue = std::move(groups);
    }
    return m;
}

}  // namespace

DravoTuCache::DravoTuCache() = default;

std::string DravoTuCache::TypeName(CacheTuType type) {
    switch (type) {
        case T::reward: return "reward";
        case T::fullscreen: return "fullscreen";
        case T::interstitial: return "interstitial";
        case T::native_short: return "native_short";
        case T::native_popup: return "native_popup";
        case T::banner: return "banner";
        case T::splash: return "splash";
    }
    // Reached only by a number cast to the enum from outside its range; the log then shows that
    // number.
    return std::to_string(static_cast<int>(type));
}

std::string DravoTuCache::ReadTimestampS(int64_t seconds) {
    const DateTime t = TimeUtil::DateTimeFromTimestampS(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

// ---- start ----

void DravoTuCache::Init(eng::Component* runner) {
    if (m_Initiated) {
        GameLog().Warning("DravoTuCache Init called again; the cache is already running");
        return;
    }
    // A null host is only logged: the unit lists are still read, but StartRoutine then drops every
    // routine, so nothing is loaded on a timer.
    if (!runner) GameLog().Warning("DravoTuCache Init without a host for its routines");
    // The source registry, the host and the flag are set before InitData, which uses the first to
    // register configured units and the second to start the first pass.
    mAdsExt = &AdsExt::Instance();
    mMono = runner;
    m_Initiated = true;
    GameLog().Info("DravoTuCache Init");
    InitData();
    StartRoutine(StartListener());
}

// Hands the routine to the host. Once the host is gone the routine is dropped with a warning, and
// the caller is not told.
void DravoTuCache::StartRoutine(eng::Routine routine) {
    if (eng::Component* mono = mMono.get())
        mono->StartCoroutine(std::move(routine));
    else
        GameLog().Warning("DravoTuCache has no host for its routines");
}

void DravoTuCache::InitData() {
    // Must come first, because the stamps below walk the sets this call may replace.
    LoadCacheTuConfigFromFd();
    const int64_t now = TimeUtil::GetNowTimestampS();
    const std::pair<const std::set<int>*, std::map<int, int64_t>*> stamps[] = {
        {&mRewardTuSet, &mRewardTuTimes},         {&mFullTuSet, &mFullScreenTuTimes},
        {&mNativeTuTallSet, &mNativeTuTallTimes}, {&mNativeTuShortSet, &mNativeTuShortTimes},
        {&mBannerTuSet, &mBannerTuTimes},         {&mInterstitialTuSet, &mInterstitialTuTimes},
        {&mSplashTuSet, &mSplashTuTimes}};
    // Gives every unit a starting time so the sweep does not see it as never requested. A unit
    // missing from the queue is therefore first requested by the sweep about 1500 s after start,
    // unless a refill reaches it earlier.
    for (auto& [set, times] : stamps)
        for (int tu : *set) (*times)[tu] = now;
    StartRoutine(CoCacheAllTu());
}

void DravoTuCache::LoadCacheTuConfigFromFd() {
    const std::string value = Dravo::Instance().abtest.GetParamStringValue("cache_tu_configure", "");
    GameLog("DravoTuCache").Info("load tu config from fd {0}", value);
    if (!value.empty()) {
        try {
            // Parsed completely before any set is cleared, so rejected text leaves the built-in
            // units in place.
            const CacheTuConfigModel m = ParseModel(value);
            const std::tuple<const std::optional<std::vector<int>>&, std::set<int>&,
                             void (AdsExt::*)(const std::vector<int>&)>
                kinds[] = {{m.rewarded_tu, mRewardTuSet, &AdsExt::CreateIncentiveSource},
                           {m.full_screen_tu, mFullTuSet, &AdsExt::CreatePopupSource},
                           {m.feeded_tu, mNativeTuShortSet, &AdsExt::CreateEmbeddedSource},
                           {m.interstitial_tu, mInterstitialTuSet, &AdsExt::CreatePopupSource},
                           {m.banner_tu, mBannerTuSet, &AdsExt::CreateStripSource},
                           {m.splash_tu, mSplashTuSet, &AdsExt::CreateSplashSource}};
            // A valid text replaces all six sets: a kind it does not list is emptied and does not
            // keep its built-in units. Listed units are registered with the source registry before
            // they enter the set. The tall native set has no key and is left as it is.
            for (auto& [list, set, registerSources] : kinds) {
                set.clear();
                if (!list || list->empty()) continue;
                (mAdsExt->*registerSources)(*list);
                set.insert(list->begin(), list->end());
            }
            mCacheQueue.clear();
            // Valid text without "post_queue" leaves the queue empty, which stops all timed
            // loading even when unit lists were given.
            if (m.post_queue) mCacheQueue = *m.post_queue;
            return;
        } catch (const std::exception& e) {
            GameLog().Error(e.what());
            eng::CrashReporter::ReportException("LoadCacheTuConfigFromFd parse model error", e.what());
        }
    }
    // Used when the parameter is empty or rejected. Each group holds one rewarded, one
    // interstitial, one short native and one full-screen unit, so every one of these kinds has a
    // unit requested before the 60 s wait; the splash unit comes last.
    mCacheQueue = {{884002, 884004, 884008, 884006}, {884003, 884005, 884009, 884007, 884015}};
}

// ---- kinds ----

const std::set<int>& DravoTuCache::GetCachedTuList(CacheTuType type) const {
    switch (type) {
        case T::reward: return mRewardTuSet;
        case T::fullscreen: return mFullTuSet;
        case T::interstitial: return mInterstitialTuSet;
        case T::native_short:
        case T::native_popup: return mNativeTuShortSet;
        case T::banner: return mBannerTuSet;
        case T::splash: return mSplashTuSet;
    }
    throw std::out_of_range("DravoTuCache GetCachedTuList type " + std::to_string(static_cast<int>(type)));
}

const std::set<int>& DravoTuCache::RefreshTuList(CacheTuType type) const {
    // Pop-up requests are stamped in the tall times, so walking the tall set here keeps units and
    // times paired.
    return type == T::native_popup ? mNativeTuTallSet : GetCachedTuList(type);
}

std::map<int, int64_t>& DravoTuCache::TimesOf(CacheTuType type) {
    switch (type) {
        case T::reward: return mRewardTuTimes;
        case T::fullscreen: return mFullScreenTuTimes;
        case T::interstitial: return mInterstitialTuTimes;
        case T::native_short: return mNativeTuShortTimes;
        case T::native_popup: return mNativeTuTallTimes;
        case T::banner: return mBannerTuTimes;
        case T::splash: return mSplashTuTimes;
    }
    throw std::out_of_range("DravoTuCache times of type " + std::to_string(static_cast<int>(type)));
}

const std::map<int, int64_t>& DravoTuCache::TuTimes(CacheTuType type) const {
    // The cast lets const callers share TimesOf's switch; TimesOf only returns a reference and
    // changes nothing.
    return const_cast<DravoTuCache*>(this)->TimesOf(type);
}

DravoTuCache::CacheTuType DravoTuCache::FindTuType(int tu) const {
    // The order decides for a unit listed under several kinds, as the first match wins: one in
    // both "rewarded_tu" and "full_screen_tu" counts as reward.
    const std::pair<const std::set<int>*, CacheTuType> order[] = {
        {&mBannerTuSet, T::banner},   {&mRewardTuSet, T::reward},           {&mInterstitialTuSet, T::interstitial},
        {&mFullTuSet, T::fullscreen}, {&mNativeTuTallSet, T::native_popup}, {&mNativeTuShortSet, T::native_short},
        {&mSplashTuSet, T::splash}};
    for (auto& [set, type] : order)
        if (set->count(tu)) return type;
    throw TuTypeError(gf::Text::Format("{0} FindTuType error tu {1}", TAG, tu));
}

// ---- requests ----

void DravoTuCache::CacheTu(int tu, CacheTuType type) {
    // One load per unit at a time. A skipped request leaves the old time stamp, so a unit that is
    // due stays due for the next sweep.
    if (mLoadingTu.count(tu)) {
        GameLog().Warning("{0} CacheTu {1} _ {2} is loading so do nothing.", TAG, tu, TypeName(type));
        return;
    }
    GameLog().Info("{0} CacheTu begin: {1} _ {2}", TAG, tu, TypeName(type));
    mLoadingTu.insert(tu);
    // The load can outlive the cache, so the result handler tests this token before it uses
    // `this`.
    std::weak_ptr<int> alive = mAlive;
    auto end = [this, alive, tu, type](bool success) {
        if (!alive.expired()) OnCacheTuEnd(tu, type, success);
    };
    auto listener =
        std::make_shared<DravoHelper::DVAdLoadListener>([end] { end(true); }, [end] { end(false); }, false, "");
    auto& loader = DravoAdLoader::Instance();
    // Full-screen and interstitial units share one load call; the kinds still differ in their sets
    // and times.
    switch (type) {
        case T::reward: loader.LoadRewardedVideoAd(tu, listener); break;
        case T::fullscreen:
        case T::interstitial: loader.LoadInterstitialAd(tu, listener); break;
        case T::native_short: loader.LoadNativeAd(tu, VKSizeModel(ToPixels(900), ToPixels(0)), listener); break;
        case T::native_popup: loader.LoadNativeAd(tu, VKSizeModel(ToPixels(900), ToPixels(471)), listener); break;
        case T::banner: loader.LoadBannerAd(tu, VKSizeModel(0, 0), listener); break;
        case T::splash: loader.LoadSplashAd(tu, listener); break;
    }
    // Stamps the request, not its success, so the sweep leaves a failed unit alone for 1500 s;
    // only a refill or another TryCacheTu asks sooner.
    TimesOf(type)[tu] = TimeUtil::GetNowTimestampS();
}

void DravoTuCache::OnCacheTuEnd(int tu, CacheTuType type, bool success) {
    // Cleared on failure as well as success; otherwise CacheTu would skip this unit for good.
    mLoadingTu.erase(tu);
    GameLog().Info("{0} CacheTu end: {1} _ {2} load {3}", TAG, tu, TypeName(type), success ? "suc" : "fail");
}

void DravoTuCache::TryCacheTu(int tu, CacheTuType tryType) {
    GameLog().Info("{0} TryCacheTu: {1} with {2}", TAG, tu, TypeName(tryType));
    if (mCacheQueue.empty()) {
        GameLog().Warning("{0} don't cache {1} with {2} for cache queue is empty", TAG, tu, TypeName(tryType));
        return;
    }
    // The set that holds the unit decides its kind; the caller's kind stands only when no set
    // does. With the built-in sets, 884002 tried as fullscreen is requested as reward, and the
    // reward kind is refilled.
    CacheTuType type = tryType;
    try {
        type = FindTuType(tu);
        CacheTu(tu, type);
    } catch (const TuTypeError&) {
        GameLog().Warning("{0} try cache TU {1} failed for not in Cache Config List", TAG, tu);
    }
    // The refill also visits the unit just requested, which CacheTu skips if its load is still
    // running.
    for (CacheTuType k : MapCacheTuTypes(type)) StartRoutine(CheckFillCacheGap(k));
}

// ---- routines ----

eng::Routine DravoTuCache::CoCacheAllTu() {
    std::weak_ptr<int> alive = mAlive;
    if (mCacheQueue.empty()) co_return;
    // The copy lives with the routine, so the loops hold no reference into the cache across the
    // waits.
    const auto queue = mCacheQueue;
    for (const auto& group : queue) {
        for (int tu : group) {
            // Caught per unit, so an unknown unit in the queue costs its 0.8 s wait but does not
            // end the pass.
            try {
                CacheTu(tu, FindTuType(tu));
            } catch (const TuTypeError& e) {
                GameLog().Warning("{0} CoCacheAllTu {1} {2} for type not found", TAG, tu, e.what());
            }
            co_await eng::WaitSeconds(kUnitGap);
            if (alive.expired()) co_return;
        }
        co_await eng::WaitSeconds(kGroupGap);
        if (alive.expired()) co_return;
    }
}

eng::Routine DravoTuCache::StartListener() {
    std::weak_ptr<int> alive = mAlive;
    co_await eng::WaitSeconds(kListenerDelay);
    if (alive.expired()) co_return;
    // Checked once, after the delay: an empty queue ends the sweep for good.
    if (mCacheQueue.empty()) {
        GameLog().Warning("DravoTuCache don't have any tu to cache");
        co_return;
    }
    GameLog().Info(
        "{0}:cachetuManager startListener, mrewardCount:{1},mfullscreenCount:{2},mBannerCount:{3},mNativeWideCount:{4},"
        "mNativeHighCount:{5}",
        TAG, mRewardTuTimes.size(), mFullScreenTuTimes.size(), mBannerTuTimes.size(), mNativeTuShortTimes.size(),
        mNativeTuTallTimes.size());
    const std::pair<CacheTuType, const char*> sweep[] = {
        {T::reward, "RewardAd"}, {T::fullscreen, "FullScreenAd"}, {T::interstitial, "TableScreenTu"},
        {T::banner, "BannerAd"}, {T::native_popup, "NativeAd"},   {T::native_short, "NativeAd"},
        {T::splash, "SplashAd"}};
    for (;;) {
        const int64_t now = TimeUtil::GetNowTimestampS();
        for (auto& [type, label] : sweep) {
            const std::set<int> units = RefreshTuList(type);
            for (int tu : units) {
                const auto& times = TimesOf(type);
                const auto it = times.find(tu);
                // A unit with no stamp counts as last requested at 0 and is due at once.
                const int64_t last = it == times.end() ? 0 : it->second;
                // Due after 1500 s, or when the clock has been set back behind the stamp, which
                // would otherwise delay the refresh. With a stamp of 10000, a unit is due at 11500
                // and at 9999, but not at 11499.
                if (!(now < last || now >= last + VideoAdRefreshLimit)) continue;
                GameLog().Info("{0} {1} {2} refresh for time limit: lastTime {3} & nowTime {4}", TAG, label, tu,
                               ReadTimestampS(last), ReadTimestampS(now));
                // Due units are requested without a gap between them. The new stamp keeps them out
                // of the next pass 5 s later.
                CacheTu(tu, type);
            }
        }
        co_await eng::WaitSeconds(kSweepGap);
        if (alive.expired()) co_return;
    }
}

eng::Routine DravoTuCache::CheckFillCacheGap(CacheTuType type) {
    std::weak_ptr<int> alive = mAlive;
    GameLog().Info("{0} CheckFillCacheGap {1} 查找是否有空缺的缓存位，重新缓存", TAG, TypeName(type));
    const std::set<int> units = RefreshTuList(type);
    for (int tu : units) {
        // Only splash units are skipped when already loaded, and without a wait; units of other
        // kinds are requested again whether or not the SDK still holds an ad.
        if (type == T::splash) {
            if (HasCacheTu(tu)) continue;
            CacheTu(tu, type);
            GameLog().Info("{0} CheckFillCacheGap splash {1}", TAG, tu);
        } else {
            const std::string name = type == T::native_popup ? "native_tall" : TypeName(type);
            GameLog().Info("{0} CheckFillCacheGap {1} {2} skipCacheCheck", TAG, name, tu);
            CacheTu(tu, type);
        }
        co_await eng::WaitSeconds(kUnitGap);
        if (alive.expired()) co_return;
    }
}

// ---- queries ----

bool DravoTuCache::HasCacheTu(int tu) {
    try {
        // An SDK exception counts as not loaded, so callers need no handling of their own.
        return VKAdManager::Instance().hasCache(tu);
    } catch (const std::exception& e) {
        GameLog().Error("{0} hasCache {1} failed: {2}", TAG, tu, e.what());
        return false;
    }
}

double DravoTuCache::PeekEcpmTu(int tu) {
    try {
        return VKAdManager::Instance().getEcpmWithTu(tu);
    } catch (const std::exception& e) {
        GameLog().Error("{0} getEcpmWithTu {1} failed: {2}", TAG, tu, e.what());
        return 0;
    }
}

int DravoTuCache::FindHighestEcpmTu(int tu, const std::vector<CacheTuType>& kinds) {
    std::vector<int> candidates;
    // Removes duplicates but keeps the order of `kinds`. They do occur: native_short and
    // native_popup read the same set.
    for (CacheTuType k : kinds)
        for (int unit : GetCachedTuList(k))
            if (std::find(candidates.begin(), candidates.end(), unit) == candidates.end()) candidates.push_back(unit);
    if (candidates.empty()) {
        GameLog().Warning("DravoTuCache TUCache not found cached TU!!!!");
        return tu;
    }
    // The asked unit competes even when it is in none of the wanted sets.
    if (std::find(candidates.begin(), candidates.end(), tu) == candidates.end()) candidates.push_back(tu);
    int result = tu;
    try {
        const int highest = VKAdManager::Instance().getHighestEcpmMaterialSpace(candidates);
        // The SDK's pick counts only if it is really loaded; otherwise the asked unit stands,
        // loaded or not. For 884002 with reward and interstitial, the built-in candidates are
        // 884002 to 884005, and a loaded 884005 at the top turns the rewarded request into an
        // interstitial.
        if (HasCacheTu(highest)) result = highest;
    } catch (const std::exception& e) {
        // A failing SDK query must not leave the request without an end: show the asked unit.
        GameLog().Error("{0} getHighestEcpmMaterialSpace failed: {1}", TAG, e.what());
    }
    std::string kindNames;
    for (CacheTuType k : kinds) kindNames.append(kindNames.empty() ? "" : ",").append(TypeName(k));
    GameLog().Info("{0} 原始TU：{1},是否拉取到了：{2};Max ecpm TU：{3};参与比价的TU：{4};参与比价的类型：{5}", TAG, tu,
                   HasCacheTu(tu), result, Join(candidates), kindNames);
    return result;
}

void DravoTuCache::Dump() {
    GameLog().Info("DravoTuCache -------------------DUMP------------------------- ");
    const std::tuple<const std::set<int>*, const std::map<int, int64_t>*, const char*, const char*> kinds[] = {
        {&mRewardTuSet, &mRewardTuTimes, "{0} RewardTu {1} Cached:{2} last Sync at {3} with ecpm {4}",
         "DravoTuCache ------------------------------------------------ "},
        {&mFullTuSet, &mFullScreenTuTimes, "{0} FullScreenTu {1} Cached:{2} last Sync at {3} with ecpm {4}",
         "DravoTuCache ------------------------------------------------ "},
        {&mInterstitialTuSet, &mInterstitialTuTimes, "{0} InterstitialTu {1} Cached:{2} last sync at {3} with ecpm {4}",
         "DravoTuCache ------------------------------------------------ "},
        {&mNativeTuTallSet, &mNativeTuTallTimes, "{0} NativeHighTu {1} Cached:{2} last sync at {3} with ecpm {4}",
         "DravoTuCache ------------------------------------------------ "},
        {&mNativeTuShortSet, &mNativeTuShortTimes, "{0} NativeWideTu {1} Cached:{2} last sync at {3} with ecpm {4}",
         "DravoTuCache ---------------------------------------"},
        {&mSplashTuSet, &mSplashTuTimes, "{0} SplashTu {1} Cached:{2} last sync at {3} with ecpm {4}",
         "DravoTuCache ---------------------------------------"}};
    // Taken from the singleton rather than mAdsExt, which is null until Init, so a dump also works
    // before the cache starts.
    AdsExt& ext = AdsExt::Instance();
    for (auto& [set, times, format, separator] : kinds) {
        for (int tu : *set) {
            // Looked up with find, since indexing would add a stamp; a unit without one prints the
            // time for 0.
            const auto it = times->find(tu);
            GameLog().Info(format, TAG, tu, HasCacheTu(tu), ReadTimestampS(it == times->end() ? 0 : it->second),
                           ext.PeekMaterialEcpm(tu));
        }
        GameLog().Info(separator);
    }
    GameLog().Info("DravoTuCache Loading TU : {0}", JoinSet(mLoadingTu));
    GameLog().Info("DravoTuCache -------------------END-------------------------- ");
}

}  // namespace RKGame
