#pragma once
// Local remote-configuration defaults. Nothing is fetched: every string value is empty, so the
// typed values are their built-in defaults, and the rating-prompt flag keeps the prompt closed unless
// the SDK's A/B parameters carry "kEvaluationShouldShow".
#include <functional>
#include <string>

#include "engine/Json.h"
#include "services/Dictionary.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

class RemoteConfigManager : public MonoSingleton<RemoteConfigManager> {
    ENG_TYPE(RemoteConfigManager, MonoSingleton<RemoteConfigManager>)
public:
    static constexpr const char* kEvaluationShouldShow = "kEvaluationShouldShow";
    static constexpr const char* kDefaultPower = "kDefaultPower";
    static constexpr const char* kInterstitialAdsInterval = "kInterstitialAdsInterval";
    static constexpr const char* kSelfAdVideo = "kSelfAdVideo";

    /// The rows of the "VideoConfig" table as JSON, for InitializeFirebase; none until the data layer sets it.
    static void SetVideoConfigSource(std::function<eng::Json()> rows);

    void Start() override;
    void Init() {}
    void InitializeFirebase();
    std::string GetStringValue(const std::string& key) const;
    int64_t GetLongValue(const std::string& key) const;
    int DefaultPower() const;
    int InterstitialAdsInterval() const;

    int default_power = 30;
    int interstitial_ads_interval = 60;
    Dictionary defaults;
    bool isFirebaseInitialized = false;
    std::string evaluationShouldShow;  ///< empty until Start
    std::string feedbackMail;          ///< empty until Start
    bool shouldShowEvaluateDialog = false;
};

}  // namespace RKGame
