#pragma once
// The world fixture with the packaged boss, slap hand and scooter, goods items and coins, on a fixed
// wall clock. The boss stands at the origin of a floor without buildings.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "world/actors/ActorsTypes.h"
#include "world/actors/Boss.h"
#include "world/actors/BossAccessories.h"
#include "world/actors/BossFSM.h"
#include "world/actors/CarryItemHelper.h"
#include "world/actors/CarryProgressBar.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/WallClock.h"
#include "world/ResourceItem.h"
#include "world/Worker.h"
#include "world/LevelEnvironment.h"
#include "world/WorldFixture.h"

namespace test {

/// A worker that wakes when slapped and notes the hand it was told.
class SleepyWorker : public RKGame::Worker {
    ENG_TYPE(SleepyWorker, RKGame::Worker)

public:
    std::vector<bool> slaps;  ///< true: from the left
    bool HitWorker(bool left) override {
        if (curWorkerState != RKGame::WorkerState::Sleeping) return false;
        curWorkerState = RKGame::WorkerState::Working;
        slaps.push_back(left);
        return true;
    }
};

namespace bossids {
inline constexpr int Shirt = 20012, Cloth = 20013, Gear = 20025, Coin = 22001, Hand = 20051, LandFx = 12004,
                     SlapFx = 12007, Boss2 = 20002;
}

class BossWorld : public World {
protected:
    static constexpr int64_t kStartMs = 1'700'000'000'000;
    static constexpr eng::Vector3 kAway{-50, 0, -50};

    void SetUp() override {
        World::SetUp();
        RKGame::RegisterActorTypes();
        eng::RegisterType<SleepyWorker>();
        eng::WallClock::SetFixed(kStartMs);
        // id | desc | type | asset | price | size | turns into
        items = {"|1|coins|1|22001|0|0,0,0|-1", "|2|shirt|2|20012|5|0,0.3,0|-1", "|3|cloth|2|20013|8|0,0.3,0|-1",
                 "|4|gear|3|20025|10|0,0.3,0|-1"};
        // The vehicle in the world fixture's table (id 1, asset 20101) is the packaged scooter.
        resources.Write("Prefabs/Boss#20001.prefab", Packaged("World/Boss/BossSuit#26000.prefab"));
        resources.Write("Prefabs/Boss2#20002.prefab", Packaged("World/Boss/BossChef#26001.prefab"));
        // id | price | icon | buff types | buff values | asset
        skins = {"|0|0|s0|-1|0|20001", "|1|10|s1|-1|0|20002"};
        transportation.push_back("|4|1|50|-1|0|8|chair|20101");
        resources.Write("Prefabs/Car#20101.prefab", Packaged("World/Vehicles/Scooter#25001.prefab"));
        resources.Write("Prefabs/Hand#20051.prefab", Packaged("World/Boss/SlapHand#20051.prefab"));
        auto goods = [&](const std::string& name) {
            resources.Write(Cat({"Prefabs/", name, ".prefab"}), Cat({R"({"name": ")", name, R"(", "components": [
                {"type": "ResourceItem"}, {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.3, 0.5]},
                {"type": "Rigidbody", "isKinematic": true}]})"}));
        };
        for (const char* n : {"Shirt#20012", "Cloth#20013", "Gear#20025", "Coin#22001"}) goods(n);
        for (const char* n : {"Land#12004", "Slap#12007"})
            resources.Write(Cat({"Prefabs/", n, ".prefab"}),
                            Cat({R"({"name": ")", n, R"(", "components": [{"type": "EffectBase"}]})"}));
        const std::string end = "</AssetTable>";
        std::string extra = AssetRows({"Shirt#20012", "Cloth#20013", "Gear#20025", "Coin#22001", "Hand#20051",
                                       "Land#12004", "Slap#12007", "Boss2#20002"});
        assetTable.insert(assetTable.size() - end.size(), extra);
    }
    void TearDown() override {
        World::TearDown();
        eng::WallClock::UseSystem();
    }

    static std::string Packaged(const std::string& relative) {
        std::ifstream in(std::filesystem::path(TW_RESOURCES_DIR) / "Resources/Prefabs" / relative);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_FALSE(s.str().empty()) << relative;
        return s.str();
    }

    /// Tables, proxies, pools for every template of the fixture, and the floor with its boss in play.
    void BootBoss() {
        Init();
        RKGame::AssetTableXMLProvider::Init(assetTable);
        AttachPools({ids::Boss, ids::Car, ids::Storage, ids::Belt, ids::Probe, ids::Pad, ids::FloorArea, ids::Effect,
                     bossids::Shirt, bossids::Cloth, bossids::Gear, bossids::Coin, bossids::Hand, bossids::LandFx,
                     bossids::SlapFx, bossids::Boss2});
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_NE(MakeScene(), nullptr);
        GM().environment()->lift->OnFinishComeUp();
        ASSERT_TRUE(RunUntil([] { return GM().gameState() == RKGame::GameState::Playing; }, 400, 0.02f));
        ASSERT_NE(boss(), nullptr);
        // Away from the floor's buildings.
        boss()->transform()->set_position(kAway);
        RunFrames(1, kDt);
    }

    static RKGame::Boss* boss() { return GM().m_boss.get(); }
    static RKGame::BossContorl* control() { return boss()->Controller(); }
    static RKGame::CarryItemHelper* stack() { return boss()->carryItemHelper.get(); }
    static const RKGame::DRItem& Row(int id) {
        return *RKGame::GameEntry::DataTable()->GetDataTable<RKGame::DRItem>()->GetDataRow(id);
    }
    /// A goods item of that row, made where the caller wants it.
    static RKGame::ResourceItem* MakeItem(int itemId, eng::Vector3 at = {0, 0, 3}) {
        const RKGame::DRItem& row = Row(itemId);
        auto* item = dynamic_cast<RKGame::ResourceItem*>(
            Creator().CreateUnit(row.ItemAssetId(), nullptr, at, {0, 0, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(item, nullptr);
        if (item) item->Init(row);
        return item;
    }
    static void AdvanceClock(int64_t ms) { eng::WallClock::Advance(ms); }

    /// A carry bar with its widgets, registered with the level driver.
    static RKGame::CarryProgressBar* MakeBar() {
        auto make = [](const char* name, eng::Transform* parent) {
            return eng::GameObject::Create(name, parent, *eng::TypeOf<eng::RectTransform>());
        };
        eng::GameObject* root = make("Bar", nullptr);
        auto* bar = root->AddComponent<RKGame::CarryProgressBar>();
        bar->progress = make("Fill", root->transform())->AddComponent<eng::Image>();
        bar->countText = make("Count", root->transform())->AddComponent<eng::Text>();
        bar->infiniteLabel = make("Infinite", root->transform());
        bar->countDownTime = make("CountDown", root->transform())->AddComponent<eng::Text>();
        GM().SetCarryProgressBar(bar);
        return bar;
    }
    /// Runs physics steps until every carried item has landed.
    bool LandAll() {
        return RunUntil(
            [] {
                for (auto* item : stack()->resourceItems())
                    if (!item->inPlace) return false;
                return true;
            },
            600, kDt);
    }
};

}  // namespace test
