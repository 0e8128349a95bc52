/*
 * Checks the wrappers round the simulated Java SDK: how C++ values are boxed as Java objects, how
 * AB and remote parameters are parsed or replaced by a default, and what a caller gets when an SDK
 * call throws. The AB cases write abtest.json and then call Relaunch(), because the Java side
 * reads its files at launch. The failure test swaps classes in a registry that outlives it, so a
 * scope guard puts them back.
 */
#include "android/JavaCollections.h"
#include "services/ABTestManager.h"
#include "services/Dravo.h"
#include "services/RemoteConfigManager.h"
#include "services/Utility.h"
#include "ServicesFixture.h"

using namespace RKGame;
using eng::JavaValue;

namespace {

// A Java value as "Class(value)", maps and lists spelt out, so a case states types and values at once.
std::string Describe(const JavaValue& v) {
    if (v.IsNull()) return "null";
    if (auto* o = v.object()) {
        if (auto* map = dynamic_cast<eng::java::JHashMap*>(o->get())) {
            std::string s = "HashMap{";
            // The last character tells whether a separator is due. Only the opening brace leaves a
            // '{' there, since a described value ends in ')', '}', ']' or "null".
            for (auto& [k, val] : map->Entries())
                s += (s.back() == '{' ? "" : ", ") + k.ToString() + "=" + Describe(val);
            return s + "}";
        }
        if (auto* list = dynamic_cast<eng::java::JArrayList*>(o->get())) {
            std::string s = "ArrayList[";
            for (auto& e : list->Elements()) s += (s.back() == '[' ? "" : ", ") + Describe(e);
            return s + "]";
        }
    }
    std::string cls = v.JavaClassName();
    // Cuts the package, so java.lang.Integer becomes Integer. For a name without a dot, npos + 1
    // wraps to 0 and the whole name is kept.
    return cls.substr(cls.rfind('.') + 1) + "(" + v.ToString() + ")";
}

std::string Describe(const eng::AndroidJavaObject& o) { return Describe(JavaValue(o.GetRawObject())); }

using SdkWrapper = test::Services;

// The C++ type of a value picks its Java box: 12.5f becomes Float but 0.1 Double, -3 Integer but
// an int64_t Long. A nested Dictionary becomes a nested HashMap, and a nullptr value keeps its key
// with null instead of dropping the entry.
TEST_F(SdkWrapper, Dictionary2MapBoxesEveryValueAsJavaExpects) {
    const std::vector<std::pair<Dictionary, std::string>> cases = {
        {{}, "HashMap{}"},
        {{{"a", "x"}, {"b", "y"}}, "HashMap{a=String(x), b=String(y)}"},
        {{{"n", 5}}, "HashMap{n=Integer(5)}"},
        {{{"d", Dictionary{{"t", true}}}}, "HashMap{d=HashMap{t=Boolean(true)}}"},
        {{{"f", 12.5f}, {"g", 0.1}}, "HashMap{f=Float(12.5), g=Double(0.1)}"},
        {{{"l", int64_t(5000000000)}, {"neg", -3}}, "HashMap{l=Long(5000000000), neg=Integer(-3)}"},
        {{{"off", false}, {"none", nullptr}}, "HashMap{off=Boolean(false), none=null}"},
    };
    for (auto& [dict, want] : cases) EXPECT_EQ(Describe(Utility::Dictionary2Map(dict)), want);

    EXPECT_EQ(Describe(Utility::ToJavaAnyList(std::vector<int>{101, 102})), "ArrayList[Integer(101), Integer(102)]");
}

TEST_F(SdkWrapper, TokenAndChannelComeThroughTheWrapper) {
    userDir.Write("device.json", R"({"kelboToken": "tok-9", "channelCode": "gp"})");
    // The file is already in place, yet the token stays empty until the policy is accepted and the
    // SDK has started.
    EXPECT_EQ(Dravo::Instance().usage.getToken(), "");
    Consent();
    EXPECT_EQ(Dravo::Instance().usage.getToken(), "tok-9");
    EXPECT_EQ(Utility::GetChannelCode(), "gp");
}

TEST_F(SdkWrapper, DiversionsAreTriggeredInOrder) {
    // Whole lists are compared, so a diversion that is missing, repeated or out of place fails the
    // test.
    ABTestManager::Instance().Init();
    EXPECT_EQ(
        eng::java::KelboSdk::Snapshot().diversions,
        (std::vector<std::string>{
            "DIV_NATIVE_BIJIA", "DIV_LOVE_SKIPSTORY", "DIV_CACHE_TU_REQUEST_0308", "DIV_LEVEL_BOTTOM_NATIVE_0308",
            "DIV_LEVEL_TEST3", "DIV_TASK_TEST", "DIV_NEW_NATIVE_AD_0322", "DIV_NEW_PURCHASE_ENTRANCE_0322",
            "DIV_NATIVE_AD_OPTIMIZE_0322", "DIV_NEW_INTERSTITIAL_AD_0322", "DIV_LUMARO_0329", "DIV_BULLETSCREEN_TEST",
            "DIV_PRESET_1", "DIV_PRESET_2", "DIV_PRESET_3", "DIV_PRESET_4", "DIV_PRESET_5"}));
}

std::string B(bool b) { return b ? "true" : "false"; }
// Brings int and floating-point results to the same kind of text, so a single `want` column serves
// the number getters.
std::string N(double v) { return FormatReal(v, 7); }

TEST_F(SdkWrapper, AbGettersParseTheirParametersOrFallBack) {
    auto& ab = ABTestManager::Instance();
    struct Case {
        const char* params;  // abtest.json
        // Only labels the case in the trace; the call that is made is `get`.
        const char* getter;
        std::function<std::string()> get;
        const char* want;
    };
    // A missing parameter and an unreadable one can give different results. GetSplashGapTime is 0
    // without its parameter but 5 for "abc", and GetOutsideAdInterval is 10 without it but 0 for
    // "1.5". Spaces round a number are accepted (" 7 " gives 7), while a switch compares text, so
    // "01" is not "1". loading_time sits in JSON inside a string: 6 is taken, but 0, -2, the text
    // "6", a missing key and text that is not JSON give 3.
    const Case cases[] = {
        {"{}", "IsNativeBiJia", [&] { return B(ab.IsNativeBiJia()); }, "false"},
        {R"({"nativefullscreen": "1"})", "IsNativeBiJia", [&] { return B(ab.IsNativeBiJia()); }, "true"},
        {"{}", "GetSplashGapTime", [&] { return N(ab.GetSplashGapTime()); }, "0"},
        {R"({"splash_time_interval": "abc"})", "GetSplashGapTime", [&] { return N(ab.GetSplashGapTime()); }, "5"},
        {R"({"splash_time_interval": "abc"})", "GetSplashTimeInterval", [&] { return N(ab.GetSplashTimeInterval()); },
         "0"},
        {R"({"splash_limit_price": "0.5"})", "GetSplashEcpmLimit", [&] { return N(ab.GetSplashEcpmLimit()); }, "0.5"},
        {R"({"splash_limit_price": ""})", "GetSplashEcpmLimit", [&] { return N(ab.GetSplashEcpmLimit()); }, "-1"},
        {"{}", "ShowLevelNativeAdLimit", [&] { return N(ab.ShowLevelNativeAdLimit()); }, "3"},
        {R"({"level_id_native": " 7 "})", "ShowLevelNativeAdLimit", [&] { return N(ab.ShowLevelNativeAdLimit()); },
         "7"},
        {"{}", "IsShowNativeAd(2, 2)", [&] { return B(ab.IsShowNativeAd(2, 2)); }, "true"},
        {"{}", "IsShowNativeAd(1, 1)", [&] { return B(ab.IsShowNativeAd(1, 1)); }, "false"},
        {R"({"story_id_native": "x"})", "IsShowNativeAd(1, 9)", [&] { return B(ab.IsShowNativeAd(1, 9)); }, "false"},
        {R"({"SkipStory": 3})", "IsSkipStory", [&] { return B(ab.IsSkipStory()) + " " + N(ab.GetBeginSkipStory()); },
         "true 3"},
        {R"({"level_test3": "1"})", "GetLevelPath", [&] { return ab.GetLevelPath(); }, "NormalNew"},
        {"{}", "GetLevelPath", [&] { return ab.GetLevelPath(); }, "Normal"},
        {R"({"level_bottom_native_0308": "2", "task_test": "-1"})", "IsShowLevelNativeAd IsTaskTestExp",
         [&] { return B(ab.IsShowLevelNativeAd()) + " " + B(ab.IsTaskTestExp()); }, "true false"},
        {R"({"cache_tu_request_0308": "4"})", "GetTuCacheStrategy", [&] { return N(ab.GetTuCacheStrategy()); }, "4"},
        {"{}", "GetLumaroLimitCount GetVarnikShowTime",
         [&] { return N(ab.GetLumaroLimitCount()) + " " + N(ab.GetVarnikShowTime()); }, "3 20"},
        {"{}", "IsSwitchAdOpen", [&] { return B(ab.IsSwitchAdOpen()); }, "true"},
        {R"({"new_native_ad_0322": "1", "bullet_screen_test": "2"})", "IsOpt3NativeTest IsDanmuOpen",
         [&] { return B(ab.IsOpt3NativeTest()) + " " + B(ab.IsDanmuOpen()); }, "true false"},
        {R"({"new_purchace_entrance_0322": "1", "new_interstitial_ad_0322": "01"})",
         "IsTestPurchaseEntry IsTestInterstitialAd",
         [&] { return B(ab.IsTestPurchaseEntry()) + " " + B(ab.IsTestInterstitialAd()); }, "true false"},
        {R"({"lumaro_0329": "2"})", "IsTestLumaro1 IsTestLumaro2",
         [&] { return B(ab.IsTestLumaro1()) + " " + B(ab.IsTestLumaro2()); }, "false true"},
        {"{}", "GetDanmuStartStory", [&] { return N(ab.GetDanmuStartStory()); }, "2"},
        {R"({"bullet_screen_open_story": "x"})", "GetDanmuStartStory", [&] { return N(ab.GetDanmuStartStory()); }, "0"},
        {R"({"NEWVERSION4": "1", "storyline_skip_if": "1"})", "IsVersion4 IsLaunchSkipStory",
         [] { return B(FdManager::IsVersion4()) + " " + B(FdManager::IsLaunchSkipStory()); }, "true true"},
        {"{}", "GetLoadingTime", [] { return N(FdManager::GetLoadingTime()); }, "3"},
        {R"({"open_ads_trigger": "{\"loading_time\": 6}"})", "GetLoadingTime",
         [] { return N(FdManager::GetLoadingTime()); }, "6"},
        {R"({"open_ads_trigger": "{\"loading_time\": 0}"})", "GetLoadingTime",
         [] { return N(FdManager::GetLoadingTime()); }, "3"},
        {R"({"open_ads_trigger": "{\"loading_time\": -2}"})", "GetLoadingTime",
         [] { return N(FdManager::GetLoadingTime()); }, "3"},
        {R"({"open_ads_trigger": "{\"other\": 1}"})", "GetLoadingTime", [] { return N(FdManager::GetLoadingTime()); },
         "3"},
        {R"({"open_ads_trigger": "soon"})", "GetLoadingTime", [] { return N(FdManager::GetLoadingTime()); }, "3"},
        {R"({"open_ads_trigger": "{\"loading_time\": \"6\"}"})", "GetLoadingTime",
         [] { return N(FdManager::GetLoadingTime()); }, "3"},
        {"{}", "GetOutsideAdInterval", [] { return N(FdManager::GetOutsideAdInterval()); }, "10"},
        {R"({"outside_game_full_inter_time_interval": "1.5"})", "GetOutsideAdInterval",
         [] { return N(FdManager::GetOutsideAdInterval()); }, "0"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.getter) + " with " + c.params);
        userDir.Write("abtest.json", c.params);
        // Makes the Java side read the file just written. The managers are not made anew, so a
        // value they kept from an earlier case would show up as a wrong result here.
        Relaunch();
        EXPECT_EQ(c.get(), c.want);
    }
    // The log is not cleared between cases, so this line may come from any row above.
    EXPECT_TRUE(logs->Contains("get loading time err"));
    // The text is logged as it was received, with the spaces round the 7 that parsing then
    // ignores.
    EXPECT_TRUE(logs->Contains("GetParamIntValue() param: level_id_native, strValue:  7 , defaultValue: 3"));
}

// A failing SDK call is answered at the wrapper's boundary: logged, and the default given.
TEST_F(SdkWrapper, SdkFailuresEndAtTheWrapper) {
    using K = eng::java::KelboClasses;
    (void)Dravo::Instance();
    // Declared to return a string, though it only throws, so that it fits getParamStringValue;
    // triggerDiversion ignores the result.
    auto throwing = [](eng::java::JObject&) -> std::string {
        throw eng::java::JavaThrowable("java.lang.IllegalStateException", "sdk down");
    };
    // Register() replaces the class at once and returns the one it displaced, which has to be kept
    // for the restore.
    auto previousAb =
        eng::java::ClassBuilder(K::kFendrel)
            .Method("getParamStringValue", [&](eng::java::JObject& o, std::string, std::string) { return throwing(o); })
            .Method("triggerDiversion", [&](eng::java::JObject& o, std::string) { throwing(o); })
            .Register();
    // With no methods the lookup itself fails, which raises NoSuchMethodError, a Java Error, where
    // the class above throws an ordinary exception. The wrapper has to stop both kinds.
    auto previousUsage = eng::java::ClassBuilder(K::kUsage).Register();  // no methods at all
    // Puts the real classes back however the test ends; otherwise later tests would run on the
    // failing ones. It is declared after `throwing` and so destroyed before it, which takes the
    // methods that refer to that lambda out of the registry while it still exists.
    struct Restore {
        std::shared_ptr<const eng::java::JavaClass> ab, usage;
        ~Restore() {
            eng::java::JavaClassRegistry::Restore(K::kFendrel, ab);
            eng::java::JavaClassRegistry::Restore(K::kUsage, usage);
        }
    } restore{previousAb, previousUsage};

    // 3 is also the result for an empty abtest.json, so a caller cannot tell a failing SDK from an
    // unset parameter.
    EXPECT_EQ(ABTestManager::Instance().GetLumaroLimitCount(), 3);
    EXPECT_FALSE(ABTestManager::Instance().IsTestLumaro2());
    ABTestManager::Instance().Init();
    // Tracking goes through the same Usage class, so this call meets the missing method as
    // Usage.record(). An exception that got past the wrapper would end the test here.
    TLog::truck_full();
    Dravo::Instance().usage.send();

    EXPECT_TRUE(logs->Contains("ABTest.GetParamStringValue() failed: java.lang.IllegalStateException: sdk down"));
    EXPECT_TRUE(logs->Contains("ABTest.triggerDiversion() failed"));
    EXPECT_TRUE(logs->Contains("Usage.record() failed: java.lang.NoSuchMethodError"));
    EXPECT_TRUE(logs->Contains("Usage.send() failed"));
    EXPECT_TRUE(eng::java::KelboSdk::Snapshot().diversions.empty());
}

TEST_F(SdkWrapper, RemoteConfigKeepsItsDefaultsAndTheRatingPromptClosed) {
    auto& rc = *RemoteConfigManager::Instance();
    EXPECT_EQ(rc.evaluationShouldShow, "") << "filled when the component starts, the next frame";
    RunFrames(1);
    // should_show is false for both platforms, which is what keeps the rating prompt closed until
    // other values arrive.
    EXPECT_EQ(rc.evaluationShouldShow,
              R"({"ios":{"version":0,"should_show":false},"android":{"version":0,"should_show":false}})");
    rc.InitializeFirebase();
    EXPECT_TRUE(rc.isFirebaseInitialized);
    EXPECT_EQ(rc.DefaultPower(), 30);
    EXPECT_EQ(rc.InterstitialAdsInterval(), 60);
    // The plain lookup has nothing for this key and gives "", while DefaultPower() answers 30. The
    // number therefore comes from the typed getter's side, not from the text that GetStringValue()
    // reads.
    EXPECT_EQ(rc.GetStringValue(RemoteConfigManager::kDefaultPower), "");
    EXPECT_TRUE(logs->Contains("RemoteConfig configured and ready!"));
}

}  // namespace
