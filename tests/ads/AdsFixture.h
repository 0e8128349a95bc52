#pragma once
// A player with the UI framework, stand-in toast and loading forms, the simulated SDK on the test's
// user folder, a user record at a chosen level and the ads manager started.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/AdsTypes.h"
#include "ads/DravoAdLoader.h"
#include "ads/DravoTuCache.h"
#include "ads/InterAdUtils.h"
#include "ads/ZNAdManager.h"
#include "android/JavaRuntime.h"
#include "android/Kelbo.h"
#include "android/KelboAds.h"
#include "android/MainThreadQueue.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/CrashReporter.h"
#include "engine/WallClock.h"
#include "engine/input/Device.h"
#include "ui/UIComponentExtend.h"
#include "ui/UiFixture.h"

namespace test {

class AdsTest : public UiFixture {
protected:
    static constexpr float kDt = 0.25f;  ///< exact in float, so game-time sums stay exact

    void SetUp() override {
        RKGame::RegisterAdsTypes();
        UiFixture::SetUp();
        AddForm(10004, "GlobalToast", FormRow{}, FormPrefab("GlobalToast", "ProbeForm"));
        AddForm(10014, "LoadingUI", FormRow{.group = "Loading"}, FormPrefab("LoadingUI", "ProbeForm"));
        CommitContent();
        ResetAdsState();
        StartSdk();
        RKGame::ProxyManager::Instance().RegisterProxy(std::make_shared<RKGame::UserProxy>());
        SetLevel(3);
        RKGame::AdManager::Instance()->Init();
    }
    void TearDown() override {
        ResetAdsState();
        UiFixture::TearDown();
        eng::java::JavaRuntime::Shutdown();
        eng::WallClock::UseSystem();
        eng::WallClock::SetUtcOffsetMinutes(std::nullopt);
    }
    static void ResetAdsState() {
        RKGame::InterAdUtils::Reset();
        RKGame::DravoAdLoader::Reset();
        if (RKGame::DravoTuCache::HasInstance()) {  // a cache that starts again, on the same player
            RKGame::DravoTuCache::DestroyInstance();
            RKGame::DravoTuCache::CreateInstance();
        }
        RKGame::AdManager::ClearTaskQueue();
        eng::CrashReporter::Reset();
    }

    /// (Re)starts the simulated SDK with these A/B parameters and ad settings (JSON objects).
    void StartSdk(const std::string& abtest = "{}", const std::string& ads = "{}") {
        eng::java::JavaRuntime::Shutdown();
        userDir.Write("abtest.json", abtest);
        userDir.Write("kelbo_ads.json", ads);
        RKGame::InterAdUtils::Reset();
        eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"});
    }

    void SetLevel(int level) { RKGame::ProxyManager::UserProxy()->SetLevel(level); }
    void SetOnline(bool online) {
        eng::Network::SetReachability(online ? eng::NetworkReachability::ReachableViaLocalAreaNetwork
                                             : eng::NetworkReachability::NotReachable);
    }
    /// Frames of kDt (the SDK's time moves with them) until the SDK and the ads queue are idle and
    /// no delayed post is due, or `maxSeconds` of game time pass.
    void RunUntilIdle(float maxSeconds = 30) {
        int quiet = 0;
        for (float t = 0; t < maxSeconds && quiet < 4; t += kDt) {
            RunFrames(1, kDt);
            eng::java::KelboAds::WaitIdle();
            const bool idle = !eng::java::KelboAds::Busy() && RKGame::AdManager::PendingActions() == 0;
            quiet = idle ? quiet + 1 : 0;
        }
    }
    void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds / kDt + 0.5f), kDt); }

    /// The SDK's load requests for a unit so far.
    static int SdkRequests(int unit) {
        for (const auto& u : eng::java::KelboAds::Snapshot().units)
            if (u.unit == unit) return u.requests;
        return 0;
    }
    /// The open toast's text; empty when none is open.
    std::string Toast() const {
        auto* probe = RKGame::UIComponentExtend::GetUIForm<ProbeForm>(ui(), RKGame::UIFormType::GlobalToast);
        return probe ? probe->UserText() : std::string();
    }
    /// How often the toast form opened.
    int ToastOpens() const {
        auto* probe = RKGame::UIComponentExtend::GetUIForm<ProbeForm>(ui(), RKGame::UIFormType::GlobalToast);
        return probe ? probe->Count("open") : 0;
    }
    /// The tracking records of one event (their parameters), in order.
    static std::vector<eng::OrderedJson> Tracked(const std::string& event) {
        std::vector<eng::OrderedJson> found;
        for (const auto& r : eng::java::KelboSdk::Snapshot().records)
            if (r.params.contains("event") && r.params["event"] == event) found.push_back(r.params);
        return found;
    }
};

}  // namespace test
