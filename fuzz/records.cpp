// The saved player records: input "<record key>\n<stored text>" (UserProxy, ItemProxy, AdProxy,
// BuildingProxy, FlowLineProxy, RecruitmentProxy). The text is stored under that key, and its record
// is read as at start, over the packaged tables, after the user record of a first start (the others
// read the level from it); then the new record is written and the store flushed. Only the record the
// input names is read: the others never look at its key.
#include <functional>
#include <map>
#include <memory>

#include "FuzzWorld.h"
#include "data/records/AdProxy.h"
#include "data/records/BuildingProxy.h"
#include "data/records/DataSavingHelper.h"
#include "data/records/FactoryImprovementProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/RecruitmentProxy.h"
#include "data/records/UserProxy.h"
#include "framework/SettingComponent.h"

namespace {

using RKGame::ProxyManager;

template <class P>
void Read() {
    ProxyManager::Instance().RegisterProxy(std::make_shared<P>());
}

const std::map<std::string, std::function<void()>, std::less<>>& Readers() {
    static const std::map<std::string, std::function<void()>, std::less<>> readers = {
        {RKGame::UserProxy::NAME, Read<RKGame::UserProxy>},
        {RKGame::ItemProxy::NAME, Read<RKGame::ItemProxy>},
        {RKGame::AdProxy::NAME, Read<RKGame::AdProxy>},
        {RKGame::BuildingProxy::NAME, Read<RKGame::BuildingProxy>},
        {RKGame::FactoryImprovementProxy::NAME, Read<RKGame::FactoryImprovementProxy>},
        {RKGame::RecruitmentProxy::NAME, Read<RKGame::RecruitmentProxy>},
    };
    return readers;
}

void Forget() {
    ProxyManager::DestroyInstance();
    ProxyManager::CreateInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    auto* setting = world.Component<gf::SettingComponent>();
    static const std::string firstUser = [&] {
        world.LoadPackagedTables();
        setting->RemoveAllSettings();
        ProxyManager::InitProxy();
        RKGame::DataSavingHelper::FlushAll();
        Forget();
        return setting->GetString(RKGame::UserProxy::NAME);
    }();
    auto [key, text] = fuzz::SplitHeader(fuzz::Text(data, size));
    const auto reader = Readers().find(key);
    if (reader == Readers().end()) return -1;
    setting->RemoveAllSettings();
    if (key != RKGame::UserProxy::NAME) {
        setting->SetString(RKGame::UserProxy::NAME, firstUser);
        Read<RKGame::UserProxy>();
    }
    setting->SetString(key, text);
    reader->second();
    RKGame::DataSavingHelper::FlushAll();
    Forget();
    return 0;
}
