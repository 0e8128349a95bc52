// The ad-module registry and what its five mini-games read from it. Input: "tables\n<AdModule rows>\n----\n
// <RewardRnd rows>" as packaged text tables, or "json\n<AdModule rows>\n----\n<RewardRnd rows>" as the
// configuration updates send them. Every lookup, the between-levels pick and the weighted prize pick
// then run on what was read.
#include <climits>

#include "FuzzWorld.h"
#include "ads/AbstractAdModuleForm.h"
#include "ads/AdModuleManager.h"
#include "data/DataRowTypes.h"
#include "engine/Random.h"
#include "framework/DataTable.h"

namespace {

template <class Row>
void FillTable(gf::DataTableComponent* tables, std::string_view text) {
    tables->DestroyDataTable<Row>();
    tables->CreateDataTable<Row>()->ParseData(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    static bool registered = (RKGame::RegisterDataRowTypes(), true);
    (void)registered;
    auto [header, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    const size_t cut = body.find("\n----\n");
    const std::string_view modules = body.substr(0, cut);
    const std::string_view rewards = cut == std::string_view::npos ? std::string_view{} : body.substr(cut + 6);

    auto& registry = RKGame::AdModuleManager::HasInstance() ? RKGame::AdModuleManager::Instance()
                                                            : RKGame::AdModuleManager::CreateInstance();
    if (header == "tables") {
        auto* tables = world.Component<gf::DataTableComponent>();
        FillTable<RKGame::DRAdModule>(tables, modules);
        FillTable<RKGame::DRRewardRnd>(tables, rewards);
        registry.Init();
    } else if (header == "json") {
        registry.OnAdModuleConfigUpdate(std::string(modules));
        registry.OnRewardRndConfigUpdate(std::string(rewards));
    } else {
        return -1;
    }

    eng::Random::InitState(static_cast<uint32_t>(size));
    for (int kind = 0; kind <= 6; ++kind) {
        const auto k = static_cast<RKGame::AdModuleEnum>(kind);
        (void)registry.GetAdModule(k);
        (void)RKGame::AbstractAdModuleForm::RandomReward(registry.GetModuleReward(k));
    }
    (void)RKGame::AbstractAdModuleForm::RandomReward(registry.RewardRnds());
    (void)registry.GetHomePageEntrys();
    for (int level : {0, 1, 2, 3, 6, 12, 65536, INT_MAX, -1, INT_MIN}) (void)registry.GetBetweenLevelsEntry(level);
    return 0;
}
