#pragma once
// A player with the framework's components, the tables the player record reads (rows that tests
// may change before Init), the six proxies, and helpers to read the stored texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameServices.h"
#include "support/Tables.h"
#include "android/JavaRuntime.h"
#include "data/DRFactoryUpgradeConfig.h"
#include "data/DRItem.h"
#include "data/DRLevel.h"
#include "data/DRLevelColorConfig.h"
#include "data/DRRecruitmentConfig.h"
#include "data/DRSkin.h"
#include "data/DRTransportation.h"
#include "data/DRVideoConfig.h"
#include "data/TimeUtils.h"
#include "data/records/AdProxy.h"
#include "data/records/BuildingProxy.h"
#include "data/records/DataSavingHelper.h"
#include "data/records/FactoryImprovementProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/RecruitmentProxy.h"
#include "data/records/UserProxy.h"
#include "engine/Json.h"
#include "framework/DataTable.h"
#include "framework/FrameworkFixture.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"

namespace test {

/// Joins texts (appending, which keeps GCC's -O3 string warnings quiet).
inline std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (auto p : parts) s.append(p);
    return s;
}

/// Counts the posts of some event ids while it lives.
class EventRecorder {
public:
    explicit EventRecorder(std::vector<int> ids) : ids_(std::move(ids)) {
        for (int id : ids_) RKGame::EventManager::Instance().AddEventListener(id, Delegate(id));
    }
    ~EventRecorder() {
        for (int id : ids_) RKGame::EventManager::Instance().RemoveEventListener(id, Delegate(id));
    }
    int Count(int id) const {
        int n = 0;
        for (auto& p : posts) n += p.first == id;
        return n;
    }
    std::vector<std::pair<int, RKGame::EventArgs>> posts;

private:
    RKGame::EventManager::EventDelegate Delegate(int id) {
        return RKGame::EventManager::EventDelegate(
            this, Cat({"records-", std::to_string(id)}),
            [this, id](const RKGame::EventArgs& a) { posts.emplace_back(id, a); });
    }
    std::vector<int> ids_;
};

class Records : public WithGameServices<FrameworkTest> {
protected:
    static constexpr float kDt = 0.05f;

    void SetUp() override {
        FrameworkTest::SetUp();
        // These tests watch the game-time debounce in the file; the real-time gap has tests of its own.
        RKGame::DataSavingHelper::SetFlushGap(0);
        eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"});
        for (int i = 1; i <= 20; ++i) levels.push_back(Cat({"|", std::to_string(i), "|0"}));
    }
    void TearDown() override {
        FrameworkTest::TearDown();
        eng::java::JavaRuntime::Shutdown();
        RKGame::DataSavingHelper::SetFlushGap(RKGame::DataSavingHelper::kFlushGapMillis);
    }

    /// Fills the tables and creates the proxies, as the end of the preload does.
    void Init() {
        RKGame::GameEntry::InitBuiltinComponents();
        auto* tables = Get<gf::DataTableComponent>();
        test::FillTable<RKGame::DRItem>(tables, items);
        test::FillTable<RKGame::DRLevel>(tables, levels);
        test::FillTable<RKGame::DRTransportation>(tables, transportation);
        test::FillTable<RKGame::DRSkin>(tables, skins);
        test::FillTable<RKGame::DRLevelColorConfig>(tables, {"|1|#FFFFFF|#FFFFFF|#FFFFFF|#FFFFFF"});
        test::FillTable<RKGame::DRFactoryUpgradeConfig>(tables, factoryUpgrades);
        test::FillTable<RKGame::DRRecruitmentConfig>(tables, recruitment);
        test::FillTable<RKGame::DRVideoConfig>(tables, videos);
        RKGame::ProxyManager::InitProxy();
    }
    /// A new start of the app on the same user folder.
    void Restart() {
        StopPlayer();
        StartPlayer();
        MakeRoot();
        Init();
    }
    /// Runs frames of kDt for `seconds` of game time.
    void Advance(float seconds) { RunFrames(static_cast<int>(seconds / kDt + 0.5f), kDt); }

    gf::SettingComponent* Setting() { return Get<gf::SettingComponent>(); }
    std::string Stored(const std::string& key) { return Setting()->GetString(key); }
    /// The value under `key` in the settings file on disk; empty when absent.
    std::string OnDisk(const std::string& key) {
        std::ifstream in(userDir.path() / gf::SettingComponent::kFileName);
        if (!in) return {};
        std::stringstream s;
        s << in.rdbuf();
        auto j = eng::Json::parse(s.str(), nullptr, false);
        if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return {};
        return j[key].get<std::string>();
    }
    /// The tracking lines recorded for `event`.
    std::vector<std::string> Tracked(const std::string& event) const {
        std::vector<std::string> out;
        for (auto& e : logs->entries())
            if (e.message.rfind("【RECORD】", 0) == 0 &&
                e.message.find(Cat({"event=", event, ","})) != std::string::npos)
                out.push_back(e.message);
        return out;
    }

    static RKGame::UserProxy& User() { return *RKGame::ProxyManager::UserProxy(); }
    static RKGame::ItemProxy& Items() { return *RKGame::ProxyManager::ItemProxy(); }
    static RKGame::BuildingProxy& Floor() { return *RKGame::ProxyManager::BuildingProxy(); }
    static RKGame::FactoryImprovementProxy& Factory() { return *RKGame::ProxyManager::FactoryImprovementProxy(); }
    static RKGame::RecruitmentProxy& Porters() { return *RKGame::ProxyManager::RecruitmentProxy(); }

    // id | desc | type | asset | price | size | turns into
    std::vector<std::string> items{"|1|coins|1|0|0|0,0,0|-1", "|2|gear|2|0|5|0,1,0|-1", "|3|box|2|0|8|0,1,0|-1"};
    std::vector<std::string> levels;
    // id | currency | price | buff types | buff values | unlock level | icon | asset
    std::vector<std::string> transportation{"|1|0|100|1|10|5|car|0", "|2|1|50|1|20|8|plane|0"};
    // id | price | icon | buff types | buff values | asset
    std::vector<std::string> skins{"|0|0|s0|-1|0|0", "|1|10|s1|-1|0|0", "|2|20|s2|-1|0|0", "|3|30|s3|-1|0|0",
                                   "|4|40|s4|-1|0|0"};
    // id | level | kind | step | price | name
    std::vector<std::string> factoryUpgrades{"|1|1|1|1|100|w", "|2|1|1|2|200|w", "|3|1|2|1|100|f", "|4|3|3|1|100|s",
                                             "|5|3|3|2|200|s"};
    // id | level | porter | hire | push cart | shoes | position | rotation
    std::vector<std::string> recruitment{"|1|1|1|100|200|300|0,0,0|0,0,0", "|2|1|2|110|210|310|0,0,0|0,0,0",
                                         "|3|1|3|120|220|320|0,0,0|0,0,0", "|4|2|1|400|500|600|0,0,0|0,0,0",
                                         "|5|2|2|410|510|610|0,0,0|0,0,0", "|6|3|1|700|800|900|0,0,0|0,0,0",
                                         "|7|3|2|710|810|910|0,0,0|0,0,0", "|8|3|3|720|820|920|0,0,0|0,0,0"};
    // id | uid | platform | url | click | end picture | ad id | name | target
    std::vector<std::string> videos{
        "|1|11|1|http://v.example/1.mp4|http://c.example|http://e.example/1.png|a1|Fly|com.fly",
        "|2|12|2|http://v.example/2.mp4|http://c.example|http://e.example/2.png|a2|Run|com.run"};
};

}  // namespace test
