#pragma once
// The game's A/B diversions and typed parameters, each with its built-in default. Every getter
// asks the SDK anew; a text that does not parse gives the default (or the stated value).
#include <string>

#include "shell/Singleton.h"

namespace RKGame {

class ABTestManager : public Singleton<ABTestManager> {
public:
    /// Enters the user into the game's diversions, once per launch after consent.
    void Init();
    /// The parameter read as a decimal integer (sign and surrounding blanks allowed), else the default.
    int GetParamIntValue(const std::string& paramName, int defaultValue);

    bool IsNativeBiJia();
    int GetSplashGapTime();
    bool IsTestNativeAd();
    float GetSplashEcpmLimit();
    int ShowLevelNativeAdLimit();
    bool IsShowNativeAd(int level, int chapterId);
    bool IsSkipStory();
    int GetBeginSkipStory();
    bool IsNewLevelTest();
    std::string GetLevelPath();
    bool IsShowLevelNativeAd();
    bool IsTaskTestExp();
    int GetTuCacheStrategy();
    int GetSplashTimeInterval();
    int GetLumaroLimitCount();
    bool IsSwitchAdOpen() { return true; }
    bool IsOpt3NativeTest();
    bool IsTestPurchaseEntry();
    bool IsTestInterstitialAd();
    bool IsTestLumaro1();
    bool IsTestLumaro2();
    int GetVarnikShowTime();
    bool IsDanmuOpen();
    int GetDanmuStartStory();

private:
    std::string Text(const char* name, const char* defaultText);
};

class FdManager {
public:
    static bool IsVersion4();
    /// Seconds of the opening-ad loading; 3 unless "open_ads_trigger" holds a positive "loading_time".
    static float GetLoadingTime();
    static int GetOutsideAdInterval();
    static bool IsLaunchSkipStory();
};

/// Decimal integer text as the game reads it; nothing on blanks-only, junk or overflow.
bool ParseDecimalInt(const std::string& text, int& out);
/// Decimal number text read as a 32-bit float; nothing when it is not one.
bool ParseDecimalFloat(const std::string& text, float& out);

}  // namespace RKGame
