// The remote configuration: "abtest\n<abtest.json>", the SDK's A/B parameters, read by every getter
// of the game that parses one (the ad-unit cache's "cache_tu_configure", the interstitial lists and
// intervals, the opening ad's loading time, ...); or "video\n<the video ad list>" as the ad record
// takes it, over the packaged tables.
#include "FuzzWorld.h"
#include "ads/DravoTuCache.h"
#include "ads/InterAdUtils.h"
#include "data/records/AdProxy.h"
#include "services/ABTestManager.h"

namespace {

void ReadParameters() {
    RKGame::InterAdUtils::Reset();
    (void)RKGame::InterAdUtils::GetAdConfig();
    (void)RKGame::InterAdUtils::GetInterstitialAdBeginLevel();
    (void)RKGame::FdManager::IsVersion4();
    (void)RKGame::FdManager::GetLoadingTime();
    (void)RKGame::FdManager::GetOutsideAdInterval();
    (void)RKGame::FdManager::IsLaunchSkipStory();
    auto& ab = RKGame::ABTestManager::Instance();
    (void)ab.GetSplashGapTime();
    (void)ab.GetSplashEcpmLimit();
    (void)ab.IsShowNativeAd(3, 2);
    (void)ab.GetBeginSkipStory();
    (void)ab.GetLevelPath();
    (void)ab.GetTuCacheStrategy();
    (void)ab.GetLumaroLimitCount();
    (void)ab.GetVarnikShowTime();
    (void)ab.GetDanmuStartStory();
    // A fresh cache per input: it reads "cache_tu_configure" when it starts; no host, so no requests follow.
    RKGame::DravoTuCache::DestroyInstance();
    RKGame::DravoTuCache::CreateInstance();
    RKGame::DravoTuCache::Instance().Init(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    auto [kind, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    if (kind == "video") {
        world.LoadPackagedTables();
        RKGame::AdProxy ads;
        ads.OnRegister();
        ads.OnRemoteConfig(body);
        return 0;
    }
    if (kind != "abtest") return -1;
    world.ClearUserFolder();
    world.WriteUserFile("abtest.json", body);
    world.StartJava();
    ReadParameters();
    world.SettleJava();
    return 0;
}
