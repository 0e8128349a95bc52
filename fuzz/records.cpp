// The saved player records: input "<record key>\n<stored text>" (UserProxy, ItemProxy, AdProxy,
// BuildingProxy, FlowLineProxy, RecruitmentProxy). The text is stored under that key beside the
// others' records of a first start, and the six records are read as at start, over the packaged
// tables; a new record is written. Afterwards only what the input touched is put back.
#include <map>

#include "FuzzWorld.h"
#include "data/records/DataSavingHelper.h"
#include "data/records/ProxyManager.h"
#include "framework/SettingComponent.h"

namespace {

void ReadRecords() {
    RKGame::ProxyManager::InitProxy();
    RKGame::DataSavingHelper::FlushAll();
    RKGame::ProxyManager::DestroyInstance();
    RKGame::ProxyManager::CreateInstance();
}

std::map<std::string, std::string> Stored(const gf::SettingComponent& setting) {
    std::map<std::string, std::string> values;
    for (const std::string& name : setting.GetAllSettingNames()) values[name] = setting.GetString(name);
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    auto* setting = world.Component<gf::SettingComponent>();
    static const std::map<std::string, std::string> firstStart = [&] {
        world.LoadPackagedTables();
        setting->RemoveAllSettings();
        ReadRecords();
        return Stored(*setting);
    }();
    auto [key, text] = fuzz::SplitHeader(fuzz::Text(data, size));
    setting->SetString(key, text);
    ReadRecords();
    for (const std::string& name : setting->GetAllSettingNames())
        if (!firstStart.contains(name)) setting->RemoveSetting(name);
    for (const auto& [name, value] : firstStart)
        if (setting->GetString(name) != value) setting->SetString(name, value);
    return 0;
}
