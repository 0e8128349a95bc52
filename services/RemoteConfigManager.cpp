#include "services/RemoteConfigManager.h"

#include <mutex>

#include "engine/GameObject.h"
#include "services/ABTestManager.h"
#include "services/Dravo.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {
std::mutex g_sourceMutex;
std::function<eng::Json()> g_videoRows;
}  // namespace

void RemoteConfigManager::SetVideoConfigSource(std::function<eng::Json()> rows) {
    std::lock_guard lock(g_sourceMutex);
    g_videoRows = std::move(rows);
}

void RemoteConfigManager::Start() {
    feedbackMail = "feedback@tarnwick.game";
    eng::OrderedJson j;
    j["ios"] = {{"version", 0}, {"should_show", false}};
    j["android"] = {{"version", 0}, {"should_show", false}};
    // The simulated SDK's A/B file may carry a value of its own, as a fetched configuration would.
    evaluationShouldShow = Dravo::Instance().abtest.GetParamStringValue(kEvaluationShouldShow, j.dump());
}

void RemoteConfigManager::InitializeFirebase() {
    defaults.Set(kDefaultPower, default_power);
    defaults.Set(kInterstitialAdsInterval, interstitial_ads_interval);
    std::function<eng::Json()> rows;
    {
        std::lock_guard lock(g_sourceMutex);
        rows = g_videoRows;
    }
    defaults.Set(kSelfAdVideo, (rows ? rows() : eng::Json::array()).dump());
    GameLog().Info("RemoteConfig configured and ready!");
    isFirebaseInitialized = true;
}

std::string RemoteConfigManager::GetStringValue(const std::string&) const { return {}; }
int64_t RemoteConfigManager::GetLongValue(const std::string&) const { return 0; }

int RemoteConfigManager::DefaultPower() const {
    int v;
    return ParseDecimalInt(GetStringValue(kDefaultPower), v) ? v : default_power;
}

int RemoteConfigManager::InterstitialAdsInterval() const {
    int v;
    return ParseDecimalInt(GetStringValue(kInterstitialAdsInterval), v) ? v : interstitial_ads_interval;
}

}  // namespace RKGame
