// The saved player records: input "<record key>\n<stored text>" (UserProxy, ItemProxy, AdProxy,
// BuildingProxy, FlowLineProxy, RecruitmentProxy). The text is stored under that key and the six
// records are read as at start, over the packaged tables; a new record is written.
#include <fstream>
#include <iterator>

#include "FuzzWorld.h"
#include "data/DataRowTypes.h"
#include "data/records/DataSavingHelper.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "framework/DataTable.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"

namespace {

void LoadPackagedTables(fuzz::World& world) {
    RKGame::RegisterDataRowTypes();
    auto* tables = world.Component<gf::DataTableComponent>();
    for (const char* t : {"Item", "Level", "Transportation", "Skin", "LevelColorConfig", "FactoryUpgradeConfig",
                          "RecruitmentConfig", "VideoConfig"}) {
        std::ifstream in(std::filesystem::path(TW_RESOURCES_DIR) / "Resources/DataTables" / (std::string(t) + ".txt"));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (gf::DataTableBase* table = tables->CreateDataTable(std::string("RKGame.DR") + t, "")) table->ParseData(text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    static bool loaded = (LoadPackagedTables(world), true);
    (void)loaded;
    auto [key, text] = fuzz::SplitHeader(fuzz::Text(data, size));
    auto* setting = world.Component<gf::SettingComponent>();
    setting->RemoveAllSettings();
    setting->SetString(key, text);
    RKGame::ProxyManager::InitProxy();
    RKGame::DataSavingHelper::FlushAll();
    RKGame::ProxyManager::DestroyInstance();
    RKGame::ProxyManager::CreateInstance();
    return 0;
}
