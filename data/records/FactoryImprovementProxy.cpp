#include "data/records/FactoryImprovementProxy.h"

#include <algorithm>

#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {
std::vector<DRFactoryUpgradeConfig*> FetchRows() {
    auto* tables = GameEntry::DataTable();
    auto* table = tables ? tables->GetDataTable<DRFactoryUpgradeConfig>() : nullptr;
    if (!table) {
        GameLog("FactoryImprovementProxy").Error("the \"FactoryUpgradeConfig\" table is not loaded.");
        return {};
    }
    return table->GetAllDataRows();
}
}  // namespace

FactoryImprovementProxy::FactoryImprovementProxy() : BaseProxy(NAME) {
    if (auto stored = ReadModel<FactoryImprovementModel>()) {
        m_model = std::move(*stored);
        for (FactoryLevelData& d : m_model.FactoryLevelDataList)
            for (int* c : {&d.LevelWorkerProductSpeed, &d.LevelFlowLineSpeed, &d.LevelGoodsStorage})
                if (*c < 0) *c = 0;
        FactoryUpgradeConfigArray = FetchRows();
        const size_t highest = static_cast<size_t>(std::max(HighestConfiguredLevel(), 0));
        if (m_model.FactoryLevelDataList.size() >= highest) return;
        m_model.FactoryLevelDataList.resize(highest);
        Save();
        return;
    }
    m_model = FactoryImprovementModel{};
    auto* user = ProxyManager::UserProxy();
    m_model.FactoryLevelDataList.resize(static_cast<size_t>(user ? user->LevelCount() : 0));
    Save();
}

void FactoryImprovementProxy::OnRegister() { FactoryUpgradeConfigArray = FetchRows(); }

int FactoryImprovementProxy::HighestConfiguredLevel() const {
    int n = 0;
    for (const auto* row : FactoryUpgradeConfigArray) n = std::max(n, row->CardLevelId());
    return n;
}

FactoryImprovementProxy::FactoryLevelData& FactoryImprovementProxy::LevelData(int level) {
    const int index = level - levelStartFlowLine;
    auto& list = m_model.FactoryLevelDataList;
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return list[static_cast<size_t>(index)];
    auto* user = ProxyManager::UserProxy();
    const int levels = std::max(user ? user->LevelCount() : 0, HighestConfiguredLevel());
    if (index >= 0 && level <= levels) {
        list.resize(static_cast<size_t>(index) + 1);
        return list[static_cast<size_t>(index)];
    }
    m_outside = FactoryLevelData{};
    return m_outside;
}

int* FactoryImprovementProxy::Count(FactoryLevelData& d, FactoryUpgradeType type) {
    switch (type) {
        case FactoryUpgradeType::WorkerSpeed: return &d.LevelWorkerProductSpeed;
        case FactoryUpgradeType::FlowLineSpeed: return &d.LevelFlowLineSpeed;
        case FactoryUpgradeType::GoodsStorageCapacity: return &d.LevelGoodsStorage;
    }
    return nullptr;
}

int FactoryImprovementProxy::GetCurrentUpgradeLevel(int level, FactoryUpgradeType type) {
    int* c = Count(LevelData(level), type);
    return c ? *c : 0;
}

int FactoryImprovementProxy::GetMaxLevel(int level, FactoryUpgradeType type) const {
    int best = 0;
    for (const auto* row : FactoryUpgradeConfigArray)
        if (row->CardLevelId() == level && row->UpgradeItemId() == static_cast<int>(type))
            best = std::max(best, row->UpgradeLevel());
    return best;
}

void FactoryImprovementProxy::SetDataLevelUp(int level, FactoryUpgradeType type) {
    FactoryLevelData& d = LevelData(level);
    if (int* c = Count(d, type); c && &d != &m_outside) ++*c;
    Save();
}

void FactoryImprovementProxy::TestDelete_FactoryLevelDataListData() {
    if (!m_model.FactoryLevelDataList.empty()) m_model.FactoryLevelDataList.pop_back();
    GameLog().Info("     TestDelete_FactoryLevelDataListData.RecruitmentLevelDataList:{0}",
                   m_model.FactoryLevelDataList.size());
    Save();
}

}  // namespace RKGame
