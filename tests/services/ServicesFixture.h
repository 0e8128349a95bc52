#pragma once
// A headless player with this layer's managers, made in the launch's order, a fresh simulated Java
// side on its user folder, and the player's level and coins as tracking records read them.
#include "android/AndroidJava.h"
#include "android/JavaRuntime.h"
#include "android/Kelbo.h"
#include "android/MainThreadQueue.h"
#include "services/ABTestManager.h"
#include "services/Dravo.h"
#include "services/GameServer.h"
#include "services/RemoteConfigManager.h"
#include "services/TLog.h"
#include "support/Headless.h"

namespace test {

class Services : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        eng::MainThreadQueue::Clear();
        Relaunch();
        RKGame::TLog::SetLevelSource([this] { return level; });
        RKGame::TLog::SetCoinsSource([this] { return coins; });
    }
    void TearDown() override {
        RKGame::TLog::SetLevelSource({});
        RKGame::TLog::SetCoinsSource({});
        eng::java::JavaRuntime::Shutdown();
        eng::MainThreadQueue::Clear();
        Headless::TearDown();
    }
    void PlayerStarted() override {
        Headless::PlayerStarted();
        RKGame::Dravo::CreateInstance();
        RKGame::ABTestManager::CreateInstance();
        eng::MainThreadDispatcher::Create();
        RKGame::RemoteConfigManager::CreateInstance();
        RKGame::GameServer::CreateInstance();
    }
    /// A new launch of the Java side (its files are read again).
    void Relaunch() { eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"}); }
    /// The player accepts the privacy policy and the SDK starts.
    void Consent() {
        using K = eng::java::KelboClasses;
        eng::AndroidJavaClass(K::kKelbo).CallStatic("setPrivacyPolicyState", true);
        eng::AndroidJavaClass(K::kKelboExt).CallStatic("initAfterPrivacyPolicyAccepted");
    }
    std::vector<eng::java::UsageRecord> Records() { return eng::java::KelboSdk::Snapshot().records; }
    /// The console lines that contain `text`.
    std::vector<std::string> Lines(std::string_view text) const {
        std::vector<std::string> out;
        for (auto& e : logs->entries())
            if (e.message.find(text) != std::string::npos) out.push_back(e.message);
        return out;
    }

    int level = 7;
    int64_t coins = 120;
};

}  // namespace test
