/*
 * Turns text parameters from the Dravo SDK into the switches and numbers the game asks for. Param
 * fetches a text, passing a default along; the getters then compare it with a fixed string or run
 * it through ParseDecimalInt or ParseDecimalFloat, which leave their output untouched when they
 * refuse a text. FdManager offers getters of the same kind as static functions, one of which takes
 * its number from a JSON object.
 */
#include "services/ABTestManager.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/Json.h"
#include "services/Dravo.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

// Text made up of blanks gives an empty string, which both parsers refuse.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

constexpr const char* kDiversions[] = {
    "DIV_NATIVE_BIJIA",
    "DIV_LOVE_SKIPSTORY",
    "DIV_CACHE_TU_REQUEST_0308",
    "DIV_LEVEL_BOTTOM_NATIVE_0308",
    "DIV_LEVEL_TEST3",
    "DIV_TASK_TEST",
    "DIV_NEW_NATIVE_AD_0322",
    "DIV_NEW_PURCHASE_ENTRANCE_0322",
    "DIV_NATIVE_AD_OPTIMIZE_0322",
    "DIV_NEW_INTERSTITIAL_AD_0322",
    "DIV_LUMARO_0329",
    "DIV_BULLETSCREEN_TEST",
    "DIV_PRESET_1",
    "DIV_PRESET_2",
    "DIV_PRESET_3",
    "DIV_PRESET_4",
    "DIV_PRESET_5",
};

std::string Param(const char* name, const std::string& defaultText) {
    return Dravo::Instance().abtest.GetParamStringValue(name, defaultText);
}

}  // namespace

// The digits are checked by hand because strtoll alone would read 12abc as 12. So +12 gives 12,
// while 12.0, a lone minus sign and 2147483648 are refused. Callers may read out only after a true
// result.
bool ParseDecimalInt(const std::string& text, int& out) {
    std::string s = Trim(text);
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    // ERANGE catches numbers too big even for long long; the two comparisons catch those that fit
    // there but not in an int.
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = int(v);
    return true;
}

bool ParseDecimalFloat(const std::string& text, float& out) {
    std::string s = Trim(text);
    // The allowed characters shut out forms that strtof would accept, such as inf, nan and
    // hexadecimal.
    if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(s.c_str(), &end);
    // strtof stops at the first character it cannot use: for 1.5.2 it reads 1.5 and leaves end
    // short of the text, so the whole is refused. 1e50 is refused because it overflows a float.
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

void ABTestManager::Init() {
    for (const char* d : kDiversions) Dravo::Instance().abtest.triggerDiversion(d);
}

std::string ABTestManager::Text(const char* name, const char* defaultText) { return Param(name, defaultText); }

int ABTestManager::GetParamIntValue(const std::string& paramName, int defaultValue) {
    std::string def = std::to_string(defaultValue);
    // The default goes to the SDK as text, and serves again as a number when the answer does not
    // parse.
    std::string value = Param(paramName.c_str(), def);
    GameLog().Info("GetParamIntValue() param: {0}, strValue: {1}, defaultValue: {2}", paramName, value, def);
    int parsed;
    return ParseDecimalInt(value, parsed) ? parsed : defaultValue;
}

bool ABTestManager::IsNativeBiJia() { return Text("nativefullscreen", "0") == "1"; }

// Has two fallbacks: the default text gives 0, while a text that is not an integer gives 5.
int ABTestManager::GetSplashGapTime() {
    int v;
    return ParseDecimalInt(Text("splash_time_interval", "0"), v) ? v : 5;
}

bool ABTestManager::IsTestNativeAd() { return Text("native_ad_optimize_0322", "0") == "1"; }

float ABTestManager::GetSplashEcpmLimit() {
    float v;
    return ParseDecimalFloat(Text("splash_limit_price", "-1"), v) ? v : -1.0f;
}

int ABTestManager::ShowLevelNativeAdLimit() { return GetParamIntValue("level_id_native", 3); }

// Either condition is enough. With the default limits of 3 and 2, level 1 in chapter 2 gives true
// and level 2 in chapter 1 gives false.
bool ABTestManager::IsShowNativeAd(int level, int chapterId) {
    if (level >= ShowLevelNativeAdLimit()) return true;
    // A chapter threshold that is not a number opens nothing.
    int story;
    return ParseDecimalInt(Text("story_id_native", "2"), story) && chapterId >= story;
}

// One parameter serves as both switch and number: a value of 4 makes this true and makes
// GetBeginSkipStory return 4.
bool ABTestManager::IsSkipStory() { return GetParamIntValue("SkipStory", 0) > 0; }
int ABTestManager::GetBeginSkipStory() { return GetParamIntValue("SkipStory", 0); }
bool ABTestManager::IsNewLevelTest() { return GetParamIntValue("level_test3", 0) > 0; }
std::string ABTestManager::GetLevelPath() { return IsNewLevelTest() ? "NormalNew" : "Normal"; }
bool ABTestManager::IsShowLevelNativeAd() { return GetParamIntValue("level_bottom_native_0308", 0) > 0; }
bool ABTestManager::IsTaskTestExp() { return GetParamIntValue("task_test", 0) > 0; }
int ABTestManager::GetTuCacheStrategy() { return GetParamIntValue("cache_tu_request_0308", 0); }
int ABTestManager::GetSplashTimeInterval() { return GetParamIntValue("splash_time_interval", 0); }
int ABTestManager::GetLumaroLimitCount() { return GetParamIntValue("lumaro_app_limit", 3); }
// Needs exactly 1, unlike the getters above that accept any positive number.
bool ABTestManager::IsOpt3NativeTest() { return GetParamIntValue("new_native_ad_0322", 0) == 1; }
bool ABTestManager::IsTestPurchaseEntry() { return Text("new_purchace_entrance_0322", "0") == "1"; }
bool ABTestManager::IsTestInterstitialAd() { return Text("new_interstitial_ad_0322", "0") == "1"; }
// This parameter has three outcomes: 1 turns on this test, 2 turns on the next one, and other
// texts turn on neither.
bool ABTestManager::IsTestLumaro1() { return Text("lumaro_0329", "0") == "1"; }
bool ABTestManager::IsTestLumaro2() { return Text("lumaro_0329", "0") == "2"; }
int ABTestManager::GetVarnikShowTime() { return GetParamIntValue("lumaro_limit_time", 20); }
bool ABTestManager::IsDanmuOpen() { return GetParamIntValue("bullet_screen_test", 0) == 1; }

// The default text gives 2, but a text that does not parse gives 0.
int ABTestManager::GetDanmuStartStory() {
    int v;
    return ParseDecimalInt(Text("bullet_screen_open_story", "2"), v) ? v : 0;
}

bool FdManager::IsVersion4() { return Param("NEWVERSION4", "0") == "1"; }

float FdManager::GetLoadingTime() {
    std::string text = Param("open_ads_trigger", "");
    // An empty text means nothing was set, so it gives the default without logging an error.
    if (text.empty()) return 3;
    auto j = eng::TryParseJson(text);
    if (j.is_discarded() || !j.is_object()) {
        GameLog().Error("get loading time err");
        return 3;
    }
    auto it = j.find("loading_time");
    if (it == j.end()) return 3;
    if (!it->is_number_integer()) {
        GameLog().Error("get loading time err");
        return 3;
    }
    // A value past the int range is not an integer of the game's kind either.
    int64_t v = it->is_number_unsigned() ? int64_t(std::min<uint64_t>(it->get<uint64_t>(), uint64_t(INT64_MAX)))
                                         : it->get<int64_t>();
    // Unsigned values were capped at INT64_MAX above; converted directly, a huge one could turn
    // negative and slip past this test without the error.
    if (v > INT32_MAX) {
        GameLog().Error("get loading time err");
        return 3;
    }
    // Zero and negative numbers fall back without a log entry: 8 gives 8 seconds, while 0 and -4
    // give 3.
    return v > 0 ? float(v) : 3.0f;
}

// The default text gives 10, and a text that is not an integer gives 0.
int FdManager::GetOutsideAdInterval() {
    int v;
    return ParseDecimalInt(Param("outside_game_full_inter_time_interval", "10"), v) ? v : 0;
}

bool FdManager::IsLaunchSkipStory() {
    std::string text = Param("storyline_skip_if", "0");
    GameLog().Info("storyline_skip_if: {0}", text);
    return text == "1";
}

}  // namespace RKGame
