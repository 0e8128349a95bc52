// Saving the player record: the debounced writes of all six records falling due together, on a
// floor of 60 buildings (JSON encoding of every record and one atomic write of the settings file).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchPlayer.h"
#include "data/DRFactoryUpgradeConfig.h"
#include "data/DRItem.h"
#include "data/DRLevel.h"
#include "data/DRRecruitmentConfig.h"
#include "data/DRVideoConfig.h"
#include "data/records/AdProxy.h"
#include "data/records/BuildingProxy.h"
#include "data/records/DataSavingHelper.h"
#include "data/records/FactoryImprovementProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/RecruitmentProxy.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "framework/DataTable.h"
#include "framework/Framework.h"
#include "game/App.h"
#include "shell/GameEntry.h"

namespace {

// Makes the table for Row and gives it count rows that differ only in their id, counted from 1.
// The text in rest follows the id directly, so it must open with its own bar: the first DRItem row
// becomes |1|goods|2|0|5|0,1,0|-1.
template <class Row>
void Fill(gf::DataTableComponent* tables, int count, const char* rest) {
    auto* table = tables->CreateDataTable<Row>();
    for (int i = 1; i <= count; ++i) {
        std::string row = "|";
        row.append(std::to_string(i)).append(rest);
        table->AddDataRow(std::string_view(row));
    }
}

void BM_WriteAllRecords(benchmark::State& state) {
    BenchPlayer player("records");
    RKGame::App::StartServices();
    eng::GameObject* root = eng::GameObject::Create("Framework");
    gf::AddFrameworkComponents(root);
    player->Frame(1.0f / 60.0f);
    RKGame::GameEntry::InitBuiltinComponents();
    auto* tables = gf::Framework::GetComponent<gf::DataTableComponent>();
    // The tables get their rows before InitProxy runs, so the data is already in place when the
    // proxies are set up.
    Fill<RKGame::DRItem>(tables, 12, "|goods|2|0|5|0,1,0|-1");
    Fill<RKGame::DRLevel>(tables, 30, "|0");
    Fill<RKGame::DRFactoryUpgradeConfig>(tables, 90, "|1|1|1|100|w");
    Fill<RKGame::DRRecruitmentConfig>(tables, 4, "|1|1|100|200|300|0,0,0|0,0,0");
    Fill<RKGame::DRVideoConfig>(tables, 2, "|1|1|http://v.example/1.mp4|http://c|http://e.png|a|b|c");
    RKGame::ProxyManager::InitProxy();

    RKGame::LevelConfig floor;
    for (int i = 1; i <= 60; ++i) floor.InitBuildings.push_back(i);
    floor.InitCoinPlaceId = 1;
    floor.InitCoin = 500;
    // Twenty pads with the ids 1000 to 1019. Each id goes into both lists, so every pad named in
    // InitUnlockFloors has an entry with the same Index in allPriceConfig.
    for (int i = 0; i < 20; ++i) {
        floor.InitUnlockFloors.push_back(1000 + i);
        RKGame::PriceFloorPoolTransform pad;
        pad.Index = 1000 + i;
        floor.allPriceConfig.push_back(pad);
    }
    auto* buildings = RKGame::ProxyManager::BuildingProxy();
    buildings->EnterNewLevel(floor);
    // Two resource counts are changed on every building, so the record being timed is not that of
    // an untouched floor.
    for (auto& b : *buildings->Buildings()) {
        buildings->ChangeResourceCount(*b, 2, 17);
        buildings->ChangeResourceCount(*b, 3, 4);
    }
    // Writes out what the setup left pending, so the first timed iteration does not pay for it.
    RKGame::DataSavingHelper::FlushAll();

    auto* user = RKGame::ProxyManager::UserProxy();
    auto* items = RKGame::ProxyManager::ItemProxy();
    auto* factory = RKGame::ProxyManager::FactoryImprovementProxy();
    auto* porters = RKGame::ProxyManager::RecruitmentProxy();
    auto* ads = RKGame::ProxyManager::AdProxy();
    // Nothing changes the records between iterations, so each one saves the same contents. The
    // five saves stand before FlushAll so that one flush covers them together; flushing after each
    // would measure a different, costlier pattern.
    for (auto _ : state) {
        user->Save();
        items->Save();
        buildings->SaveBoth();
        factory->Save();
        porters->Save();
        RKGame::DataSavingHelper::FlushAll();  // the five debounced writes and one flush
        ads->Save();                           // the ad record writes and flushes at once
    }
}
BENCHMARK(BM_WriteAllRecords)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
