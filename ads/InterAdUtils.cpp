/*
 * Decides whether an interstitial may be shown and keeps count of those that were.
 * ShouldShowInterstitialAd compares the level with two minimums and then asks CouldShowAd for the
 * daily limit and the cool-down. The checks do not count an ad themselves, so OnInterAdShown has
 * to be called for each one shown. Both configurations are built from test parameters on first use
 * and stay cached until Reset, while the date and the count live in the player preferences.
 */
#include "ads/InterAdUtils.h"

#include <limits>
#include <optional>

#include "ads/AdFloor.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/CrashReporter.h"
#include "engine/Json.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "framework/Text.h"
#include "services/ABTestManager.h"
#include "services/Dravo.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {

constexpr const char* kCacheTag = "DravoTuCache";

// Both stay empty until their getter runs. The getters return references into them, so a reference
// must not be kept across Reset.
std::optional<InterAdUtils::IntervalAdGateConfig> s_IntervalAdGateConfig;
std::optional<InterAdUtils::InterstitialAdBeginLevel> s_InterstitialAdBeginLevel;
// The first interstitial of a launch is never in cool-down.
float s_AdLastDateTime = std::numeric_limits<float>::lowest();

// Unreadable text counts as 0, which has a different effect per setting: a Level of 0 sets no
// overall minimum, but a DailyLimit of 0 refuses every interstitial, since a count of 0 already
// reaches it.
int ParseOrZero(const std::string& text) {
    int value = 0;
    return ParseDecimalInt(text, value) ? value : 0;
}

std::string Param(const char* name, const char* defaultValue) {
    return Dravo::Instance().abtest.GetParamStringValue(name, defaultValue);
}

InterAdUtils::InterstitialAdBeginLevel AllThree() { return {3, 3, 3, 3, 3}; }

// A missing key gives 0; a key of another type is a malformed list.
InterAdUtils::InterstitialAdBeginLevel ParseBeginLevel(const eng::Json& j) {
    if (!j.is_object()) throw std::invalid_argument("interstitial_ad_list is not an object");
    // The exceptions end in GetInterstitialAdBeginLevel, which drops the whole list. One bad key,
    // such as 3.5 or "3" in quotes, therefore sets all five positions back to 3.
    auto field = [&j](const char* key) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return 0;
        int v = 0;
        if (!it->is_number_integer() || !eng::JsonToNumber(*it, v))
            throw std::invalid_argument(std::string("\"").append(key).append("\" is not an integer"));
        return v;
    };
    InterAdUtils::InterstitialAdBeginLevel r;
    r.get_reward = field("get_reward");
    r.get_items = field("get_items");
    r.discharge_items = field("discharge_items");
    r.next_level = field("next_level");
    r.unlock_item = field("unlock_item");
    return r;
}

}  // namespace

std::string InterAdUtils::IntervalAdGateConfig::ToString() const {
    return gf::Text::Format("Level: {0}, DailyLimit: {1}, Cd: {2}", Level, DailyLimit, Cd);
}

// The names are the JSON keys of the list and must match exactly, including case.
int InterAdUtils::InterstitialAdBeginLevel::GetLevelLimit(std::string_view position) const {
    if (position == "get_reward") return get_reward;
    if (position == "get_items") return get_items;
    if (position == "discharge_items") return discharge_items;
    if (position == "next_level") return next_level;
    if (position == "unlock_item") return unlock_item;
    return 3;
}

// With neither source available the level is 0, which the default position limit of 3 turns into a
// refusal.
int InterAdUtils::CurrentLevel() {
    if (AdFloor* floor = AdFloor::Installed())
        if (std::optional<int> level = floor->CurrentLevel()) return *level;
    if (UserProxy* user = ProxyManager::UserProxy()) return user->Level();
    return 0;
}

bool InterAdUtils::ShouldShowInterstitialAd(const std::string& position) {
    const IntervalAdGateConfig& config = GetAdConfig();
    const int positionLimit = GetInterstitialAdBeginLevel().GetLevelLimit(position);
    const int level = CurrentLevel();
    GameLog().Info(
        "{0} {1} ShouldShowInterstitialAd() level:[{2}]; adConfig.Level:[{3}]; position:[{4}]; "
        "positionLevelLimit:[{5}]",
        kCacheTag, TAG, level, config.Level, position, positionLimit);
    // Both minimums apply, so the higher one decides: with a position limit of 3 and an overall
    // Level of 2, level 2 is refused and level 3 passes. The test for 0 is needed because no level
    // is below 0, so a position that is switched off would otherwise pass.
    if (level < positionLimit || positionLimit == 0 || level < config.Level) {
        GameLog().Warning("DravoTuCache InterAdUtils ShouldShowInterstitialAd() level not match");
        return false;
    }
    if (CouldShowAd()) return true;
    GameLog().Warning("DravoTuCache InterAdUtils.ShouldShowInterstitialAd() CouldShowAd() == false");
    return false;
}

bool InterAdUtils::CouldShowAd() {
    if (IsInterAdShowTimesReachLimit()) return false;
    if (IsWithinCdTime()) return false;
    GameLog().Info("DravoTuCache CouldShowAd() final pass Check");
    return true;
}

// Besides answering, this clears the count when the stored date is not today's. The date itself is
// left for OnInterAdShown, so the clearing repeats on each check until the first ad of the day is
// shown.
bool InterAdUtils::IsInterAdShowTimesReachLimit() {
    const std::string lastDate = GetInterAdLastShowDate();
    const IntervalAdGateConfig& config = GetAdConfig();
    if (TodayText() != lastDate) SetAdShowTimes(0);
    const int times = GetAdShowTimes();
    const char* verdict = times < config.DailyLimit ? "通过检验" : "未通过检验";
    GameLog().Info("{0} {1} 上次插屏展示时间：{2}，今天展示插屏次数：{3}，展示插屏上限：{4}，{5}", kCacheTag, TAG,
                   lastDate, times, config.DailyLimit, verdict);
    GameLog().Info(
        "{0} {1} IsInterAdShowTimesReachLimit 上次插屏展示时间：{2}，今天展示插屏次数：{3}，展示插屏上限：{4}，{5}",
        kCacheTag, TAG, lastDate, times, config.DailyLimit, verdict);
    // With a limit of 40, a count of 39 still allows one more ad and a count of 40 does not.
    return times >= config.DailyLimit;
}

bool InterAdUtils::IsWithinCdTime() {
    const float now = eng::Time::time();
    // Before the first ad the last time is the lowest float, so the gap is huge and passes for any
    // cool-down.
    const float gap = now - s_AdLastDateTime;
    const float cd = static_cast<float>(GetAdConfig().Cd);
    GameLog().Info("{0} IsWithinCdTime 当前时间：{1}，上次插屏展示时间：{2}，时间间隔：{3}s，cd：{4}，{5}", kCacheTag,
                   now, s_AdLastDateTime, gap, GetAdConfig().Cd, gap > cd ? "通过检验" : "未通过检验");
    // A gap equal to the cool-down still counts as within it: with 60, exactly 60 seconds is
    // refused.
    return gap <= cd;
}

void InterAdUtils::OnInterAdShown() {
    const std::string today = TodayText();
    int times = 1;
    // The stored date has to be compared before it is overwritten. On the same day a count of 4
    // becomes 5; on a new day it starts at 1, whether or not a check has cleared the old count.
    if (today == GetInterAdLastShowDate()) {
        times = GetAdShowTimes() + 1;
    } else {
        SetInterAdLastShowDate(today);
    }
    SetAdShowTimes(times);
    s_AdLastDateTime = eng::Time::time();
    GameLog().Info("{0} InterAdUtils.OnInterAdShown() times: {1}", kCacheTag, times);
}

// The parameters are read once, so a value that changes later has no effect until Reset.
const InterAdUtils::IntervalAdGateConfig& InterAdUtils::GetAdConfig() {
    if (s_IntervalAdGateConfig) return *s_IntervalAdGateConfig;
    const std::string levelText = Param("level_id_interstitial", "2");
    const std::string limitText = Param("limited_number_interstitial", "40");
    const std::string cdText = Param("CDUnidentified_interstitial", "60");
    s_IntervalAdGateConfig = IntervalAdGateConfig{ParseOrZero(levelText), ParseOrZero(limitText), ParseOrZero(cdText)};
    GameLog().Info("DravoTuCache InterAd Param levelValue:{0}, limitValue: {1}, cdValue: {2}", levelText, limitText,
                   cdText);
    return *s_IntervalAdGateConfig;
}

const InterAdUtils::InterstitialAdBeginLevel& InterAdUtils::GetInterstitialAdBeginLevel() {
    if (s_InterstitialAdBeginLevel) return *s_InterstitialAdBeginLevel;
    const std::string text = Param(
        "interstitial_ad_list", R"({"get_reward":3,"get_items":3,"discharge_items":3,"next_level":3,"unlock_item":3})");
    GameLog().Info("DravoTuCache InterAdUtils GetInterstitialAdBeginLevel() adBeginLevelConfigStr: {0}", text);
    // Empty text and a JSON null are not errors: they skip the parsing and get the default list
    // without a report.
    if (!text.empty()) {
        try {
            eng::Json j = eng::ParseJson(text);
            if (!j.is_null()) s_InterstitialAdBeginLevel = ParseBeginLevel(j);
        } catch (const std::exception& e) {
            GameLog().Error("InterAdUtils parse interstitial_ad_list error : {0}", e.what());
            eng::CrashReporter::ReportException("parse interstitial_ad_list error", e.what());
        }
    }
    // The fallback is cached like a good list, so a broken parameter is reported once and not at
    // each check.
    if (!s_InterstitialAdBeginLevel) s_InterstitialAdBeginLevel = AllThree();
    return *s_InterstitialAdBeginLevel;
}

std::string InterAdUtils::GetInterAdLastShowDate() { return eng::PlayerPrefs::GetString(KEY_INTER_AD_SHOW_DATE, ""); }
void InterAdUtils::SetInterAdLastShowDate(const std::string& date) {
    eng::PlayerPrefs::SetString(KEY_INTER_AD_SHOW_DATE, date);
}
int InterAdUtils::GetAdShowTimes() { return eng::PlayerPrefs::GetInt(KEY_INTER_AD_SHOW_TIMES, 0); }
void InterAdUtils::SetAdShowTimes(int times) { eng::PlayerPrefs::SetInt(KEY_INTER_AD_SHOW_TIMES, times); }

// Reads the count without the date check, so on a new day it can still log the previous day's
// number.
void InterAdUtils::Dump() {
    GameLog().Info("{0} ad interval config {1}", kCacheTag, GetAdConfig().ToString());
    GameLog().Info("{0} IsInterAdShowTimesReachLimit 上次插屏展示时间：{1}，今天展示插屏次数：{2}，展示插屏上限：{3}",
                   kCacheTag, GetInterAdLastShowDate(), GetAdShowTimes(), GetAdConfig().DailyLimit);
}

// The date and count in the player preferences stay, so the daily limit carries on after a reset.
void InterAdUtils::Reset() {
    s_IntervalAdGateConfig.reset();
    s_InterstitialAdBeginLevel.reset();
    s_AdLastDateTime = std::numeric_limits<float>::lowest();
}

// The text is only compared for equality, so missing zero padding does no harm. A change of format
// would make the stored date differ and restart the day's count.
std::string InterAdUtils::TodayText() {
    const eng::LocalDateTime now = eng::WallClock::Now();
    return gf::Text::Format("{0}-{1}-{2}", now.year, now.month, now.day);
}

}  // namespace RKGame
