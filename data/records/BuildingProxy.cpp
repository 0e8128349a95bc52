#include "data/records/BuildingProxy.h"

#include <algorithm>

#include "data/TimeUtils.h"
#include "data/records/ProxyManager.h"
#include "data/records/RecruitmentProxy.h"
#include "data/records/UserProxy.h"
#include "engine/Log.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/GameEntry.h"

namespace RKGame {

std::shared_ptr<BuildingData> BuildingData::Create(int id, std::optional<std::vector<int>> counts,
                                                   std::optional<std::vector<int>> types) {
    auto d = std::make_shared<BuildingData>();
    d->id = id;
    d->level = 1;
    d->resourceCount = counts ? std::move(*counts) : std::vector<int>{};
    d->resourceType = types ? std::move(*types) : std::vector<int>{};
    return d;
}

std::string BuildingData::ToString() const {
    std::string s = "id:";
    s.append(std::to_string(id)).append(",level:").append(std::to_string(level)).append(",count:[");
    for (size_t i = 0; i < resourceCount.size(); ++i) {
        if (i) s.append(",");
        s.append(std::to_string(resourceCount[i]));
    }
    s.append("]");
    return s;
}

std::shared_ptr<UnlockBuildingData> UnlockBuildingData::Create(int id) {
    auto d = std::make_shared<UnlockBuildingData>();
    d->id = id;
    return d;
}

BuildingProxy::BuildingProxy() : BaseProxy(NAME) {
    if (auto stored = ReadModel<BuildingModel>()) {
        m_model = std::move(*stored);
        BoundStoredValues();
        return;
    }
    m_model = BuildingModel{};
    m_isNewUser = true;
    Save();
}

// A stored floor is made usable before any building reads it: no empty entries, no negative
// amounts, one count per held item.
void BuildingProxy::BoundStoredValues() {
    bool fixed = false;
    if (m_model.m_buildings) {
        fixed |= std::erase(*m_model.m_buildings, nullptr) != 0;
        for (auto& b : *m_model.m_buildings) {
            if (b->resourceCount.size() != b->resourceType.size()) {
                b->resourceCount.resize(b->resourceType.size(), 0);
                fixed = true;
            }
            for (int& c : b->resourceCount)
                if (c < 0) c = 0, fixed = true;
        }
    }
    if (m_model.m_unlockBuildings) {
        fixed |= std::erase(*m_model.m_unlockBuildings, nullptr) != 0;
        for (auto& u : *m_model.m_unlockBuildings)
            if (u->paid < 0) u->paid = 0, fixed = true;
    }
    if (fixed) eng::Debug::LogWarning("BuildingProxy: the stored floor held empty entries or bad amounts; they were mended.");
}

void BuildingProxy::OnRegister() {
    if (m_model.m_buildings) Buildings = *m_model.m_buildings;
    if (m_model.m_unlockBuildings) UnlockBuildings = *m_model.m_unlockBuildings;
}

void BuildingProxy::Save() {
    if (!m_standIn) SaveDelayed();
}

void BuildingProxy::EnterNewLevel(const LevelConfig& levelConfig) {
    BuildingList buildings;
    buildings.reserve(levelConfig.InitBuildings.size());
    for (int id : levelConfig.InitBuildings) {
        if (id == -1) {  // a floor without initial buildings
            buildings.clear();
            break;
        }
        if (id == levelConfig.InitCoinPlaceId)
            buildings.push_back(BuildingData::Create(id, std::vector<int>{levelConfig.InitCoin}, std::vector<int>{1}));
        else
            buildings.push_back(BuildingData::Create(id));
    }
    m_model.m_buildings = std::move(buildings);

    UnlockBuildingList pads;
    for (int id : levelConfig.InitUnlockFloors) pads.push_back(UnlockBuildingData::Create(id));
    m_model.m_unlockBuildings = std::move(pads);

    if (auto* user = ProxyManager::UserProxy()) {
        user->userModel().LevelSuccessPaid = 0;
        user->SaveLevelSuccessPaid();
    }
    m_model.m_unlockedItemIds = std::vector<int>{};

    LevelUnlockItems.clear();
    const auto& unlocked = *m_model.m_unlockedItemIds;
    for (const PriceFloorPoolTransform& record : levelConfig.allPriceConfig)
        if (std::find(unlocked.begin(), unlocked.end(), record.Index) == unlocked.end()) LevelUnlockItems.push_back(record);

    Save();
    Buildings = *m_model.m_buildings;
    UnlockBuildings = *m_model.m_unlockBuildings;

    if (auto* setting = GameEntry::Setting())
        setting->SetString(kLevelStartTimeStamp, std::to_string(TimeUtils::GetTimeStamp(true)));
    TLog::LevelStart();
    if (auto* recruitment = ProxyManager::RecruitmentProxy()) recruitment->ClearRecruitmentProxyData();
}

void BuildingProxy::SaveBuildingData() {
    m_model.m_buildings = Buildings;
    Save();
}

void BuildingProxy::SaveUnlockData() {
    m_model.m_unlockBuildings = UnlockBuildings;
    Save();
}

void BuildingProxy::SaveBoth() {
    m_model.m_buildings = Buildings;
    m_model.m_unlockBuildings = UnlockBuildings;
    Save();
}

void BuildingProxy::UnlockBuilding(const UnlockBuildingData& data) {
    const int id = data.id;  // `data` may be the entry removed below
    if (UnlockBuildings)
        std::erase_if(*UnlockBuildings, [&data](const std::shared_ptr<UnlockBuildingData>& e) { return e.get() == &data; });
    if (!m_model.m_unlockedItemIds) m_model.m_unlockedItemIds.emplace();
    m_model.m_unlockedItemIds->push_back(id);
    auto it = std::find_if(LevelUnlockItems.begin(), LevelUnlockItems.end(),
                           [id](const PriceFloorPoolTransform& r) { return r.Index == id; });
    if (it != LevelUnlockItems.end()) LevelUnlockItems.erase(it);
    Save();
}

}  // namespace RKGame
