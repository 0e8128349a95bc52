/*
 * Holds the state of one floor in memory and turns changes to it into queued saves. The
 * constructor restores and mends a stored model or starts an empty one; EnterNewLevel rebuilds the
 * whole floor from a layout, and the other methods change single entries. The model's lists are
 * optional, so code checks for none before reading and creates the list before adding. Within a
 * building, item types and counts are two lists matched by position, and the methods that grow
 * them have to keep them in step.
 */
#include "data/records/BuildingProxy.h"

#include <algorithm>

#include "data/TimeUtils.h"
#include "data/records/ProxyManager.h"
#include "data/records/RecruitmentProxy.h"
#include "data/records/UserProxy.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

std::shared_ptr<BuildingData> BuildingData::Create(int id, std::optional<std::vector<int>> counts,
                                                   std::optional<std::vector<int>> types) {
    auto d = std::make_shared<BuildingData>();
    d->id = id;
    d->level = 1;
    d->resourceCount_ = counts ? std::move(*counts) : std::vector<int>{};
    d->resourceType_ = types ? std::move(*types) : std::vector<int>{};
    return d;
}

std::string BuildingData::ToString() const {
    std::string s = "id:";
    s.append(std::to_string(id)).append(",level:").append(std::to_string(level)).append(",count:[");
    for (size_t i = 0; i < resourceCount_.size(); ++i) {
        if (i) s.append(",");
        s.append(std::to_string(resourceCount_[i]));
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
    // ReadModel gives none both for a missing record and for an unreadable one, so either case
    // starts an empty model and sets m_isNewUser.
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
    // Notes whether anything was mended, for the warning at the end. The mending itself is not
    // saved here; it reaches the store with the next save.
    bool fixed = false;
    if (m_model.m_buildings) {
        // Null entries have to go first, because the loop below dereferences each one.
        fixed |= std::erase(*m_model.m_buildings, nullptr) != 0;
        for (auto& b : *m_model.m_buildings) {
            // The type list decides the length. Three types with counts {5} become {5,0,0}, while
            // counts beyond the last type are dropped.
            if (b->resourceCount_.size() != b->resourceType_.size()) {
                b->resourceCount_.resize(b->resourceType_.size(), 0);
                fixed = true;
            }
            for (int& c : b->resourceCount_)
                if (c < 0) c = 0, fixed = true;
        }
    }
    if (m_model.m_unlockBuildings) {
        fixed |= std::erase(*m_model.m_unlockBuildings, nullptr) != 0;
        for (auto& u : *m_model.m_unlockBuildings)
            if (u->paid < 0) u->paid = 0, fixed = true;
    }
    if (fixed)
        GameLog("BuildingProxy").Warning("the stored floor held empty entries or bad amounts; they were mended.");
}

void BuildingProxy::Save() {
    if (!m_standIn) ScheduleWrite();
}

bool BuildingProxy::IsUnlocked(int padId) const {
    const auto& ids = m_model.m_unlockedItemIds;
    return ids && std::find(ids->begin(), ids->end(), padId) != ids->end();
}

bool BuildingProxy::IsOpen(const UnlockBuildingData& pad) const {
    const auto& pads = m_model.m_unlockBuildings;
    return pads && std::any_of(pads->begin(), pads->end(), [&pad](const auto& p) { return p.get() == &pad; });
}

bool BuildingProxy::IsOpen(int padId) const {
    const auto& pads = m_model.m_unlockBuildings;
    // Unlike the overload above, this one compares ids, so a pad object that is not itself in the
    // list can still match.
    return pads && std::any_of(pads->begin(), pads->end(), [padId](const auto& p) { return p && p->id == padId; });
}

void BuildingProxy::EnterNewLevel(const LevelConfig& levelConfig) {
    BuildingList buildings;
    buildings.reserve(levelConfig.InitBuildings.size());
    for (int id : levelConfig.InitBuildings) {
        // A -1 at any position empties the whole list, including ids already added: {3,-1,5} gives
        // no buildings.
        if (id == -1) {  // a floor without initial buildings
            buildings.clear();
            break;
        }
        // The coin place starts with one filled slot: an InitCoin of 300 gives types {1} and
        // counts {300}. Other buildings start with both lists empty.
        if (id == levelConfig.InitCoinPlaceId)
            buildings.push_back(BuildingData::Create(id, std::vector<int>{levelConfig.InitCoin}, std::vector<int>{1}));
        else
            buildings.push_back(BuildingData::Create(id));
    }
    m_model.m_buildings = std::move(buildings);

    UnlockBuildingList pads;
    for (int id : levelConfig.InitUnlockFloors) pads.push_back(UnlockBuildingData::Create(id));
    m_model.m_unlockBuildings = std::move(pads);

    if (auto* user = ProxyManager::UserProxy()) user->SetLevelSuccessPaid(0);
    // The ids must be emptied before the loop below asks IsUnlocked; ids left from the previous
    // floor would keep matching pads out of the new list.
    m_model.m_unlockedItemIds = std::vector<int>{};

    m_levelUnlockItems.clear();
    for (const PriceFloorPoolTransform& record : levelConfig.allPriceConfig)
        if (!IsUnlocked(record.Index)) m_levelUnlockItems.push_back(record);

    Save();

    if (auto* setting = GameEntry::Setting())
        setting->SetString(kLevelStartTimeStamp, std::to_string(TimeUtils::GetTimeStamp(true)));
    TLog::LevelStart();
    if (auto* recruitment = ProxyManager::RecruitmentProxy()) recruitment->ClearRecruitmentProxyData();
}

void BuildingProxy::ForgetFloor() {
    // Only the buildings become none. The open pads and unlocked ids stay until EnterNewLevel
    // replaces them.
    m_model.m_buildings.reset();
    Save();
}

void BuildingProxy::AddBuilding(std::shared_ptr<BuildingData> data) {
    if (!data) return;
    // The list is none after ForgetFloor or in a new record, so it is created before the first
    // entry goes in.
    if (!m_model.m_buildings) m_model.m_buildings.emplace();
    m_model.m_buildings->push_back(std::move(data));
    Save();
}

void BuildingProxy::AddUnlockBuilding(std::shared_ptr<UnlockBuildingData> data) {
    if (!data) return;
    if (!m_model.m_unlockBuildings) m_model.m_unlockBuildings.emplace();
    m_model.m_unlockBuildings->push_back(std::move(data));
    Save();
}

void BuildingProxy::SetResourceCount(BuildingData& data, size_t slot, int count) {
    if (slot >= data.resourceCount_.size()) {
        GameLog("BuildingProxy").Error("building {0} has no count {1}; nothing is set.", data.id, slot);
        return;
    }
    data.resourceCount_[slot] = count;
    Save();
}

void BuildingProxy::ReserveSlots(BuildingData& data, size_t slots, int itemId) {
    auto& counts = data.resourceCount_;
    auto& types = data.resourceType_;
    // Each list grows on its own and neither shrinks. Asking for 3 slots of item 4 with types {1}
    // and counts {10} gives types {1,4,4} and counts {10,0,0}.
    if (counts.size() >= slots && types.size() >= slots) return;
    if (counts.size() < slots) counts.resize(slots, 0);
    if (types.size() < slots) types.resize(slots, itemId);
    Save();
}

void BuildingProxy::ChangeResourceCount(BuildingData& data, int itemId, int change) {
    auto& types = data.resourceType_;
    auto& counts = data.resourceCount_;
    // Without this, an item found beyond the end of a shorter count list would index outside it
    // below.
    if (counts.size() < types.size()) counts.resize(types.size(), 0);
    // Only the first slot with this item is found, so when ReserveSlots has made several slots of
    // one item, the change goes to the first.
    auto it = std::find(types.begin(), types.end(), itemId);
    if (it == types.end()) {
        // There is nothing to take from an item that is not held, so the record stays as it is and
        // no save is asked for.
        if (change < 0) return;
        types.push_back(itemId);
        // Matching the length to the types makes the last count belong to the item just appended.
        counts.resize(types.size(), 0);
        counts.back() = change;
    } else {
        int& count = counts[static_cast<size_t>(it - types.begin())];
        // A count above capacity (restored from a save) only goes down by the item that left.
        count = std::max(0, count + change);
    }
    Save();
}

void BuildingProxy::SetPaid(UnlockBuildingData& pad, int paid) {
    pad.paid = paid;
    Save();
}

void BuildingProxy::UnlockBuilding(const UnlockBuildingData& data) {
    const int id = data.id;  // `data` may be the entry removed below
    if (m_model.m_unlockBuildings)
        std::erase_if(*m_model.m_unlockBuildings,
                      [&data](const std::shared_ptr<UnlockBuildingData>& e) { return e.get() == &data; });
    if (!m_model.m_unlockedItemIds) m_model.m_unlockedItemIds.emplace();
    m_model.m_unlockedItemIds->push_back(id);
    auto it = std::find_if(m_levelUnlockItems.begin(), m_levelUnlockItems.end(),
                           [id](const PriceFloorPoolTransform& r) { return r.Index == id; });
    if (it != m_levelUnlockItems.end()) m_levelUnlockItems.erase(it);
    Save();
}

}  // namespace RKGame
