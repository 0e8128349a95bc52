#pragma once
// The saved floor of the current level: the placed buildings with what they hold, the price pads
// open for payment with what was paid in, and the pads already unlocked.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/BaseProxy.h"
#include "world/LevelConfig.h"

namespace RKGame {

struct BuildingData {
    int id = 0;     ///< the building's id in the level layout
    int level = 1;
    std::vector<int> resourceType;   ///< item ids held (1: coins)
    std::vector<int> resourceCount;  ///< count of each, at the same positions

    static std::shared_ptr<BuildingData> Create(int id, std::optional<std::vector<int>> counts = std::nullopt,
                                                std::optional<std::vector<int>> types = std::nullopt);
    std::string ToString() const;  ///< "id:5,level:1,count:[300]"

    template <class S, class V>
    static void Members(S& self, V&& v) {
        v("id", self.id);
        v("level", self.level);
        v("resourceType", self.resourceType);
        v("resourceCount", self.resourceCount);
    }
};

struct UnlockBuildingData {
    int id = 0;    ///< the pad's unlock id
    int paid = 0;  ///< coins paid in so far

    static std::shared_ptr<UnlockBuildingData> Create(int id);

    template <class S, class V>
    static void Members(S& self, V&& v) {
        v("id", self.id);
        v("paid", self.paid);
    }
};

using BuildingList = std::vector<std::shared_ptr<BuildingData>>;
using UnlockBuildingList = std::vector<std::shared_ptr<UnlockBuildingData>>;

/// Stored under "BuildingProxy". Its three properties and the fields behind them are all public,
/// so the stored text holds each list twice.
struct BuildingModel {
    std::optional<BuildingList> m_buildings;
    std::optional<UnlockBuildingList> m_unlockBuildings;
    std::optional<std::vector<int>> m_unlockedItemIds;

    std::optional<BuildingList>& Buildings() { return m_buildings; }
    std::optional<UnlockBuildingList>& UnlockBuildings() { return m_unlockBuildings; }
    std::optional<std::vector<int>>& UnlockedItemIds() { return m_unlockedItemIds; }

    template <class S, class V>
    static void Members(S& self, V&& v) {
        v("Buildings", self.m_buildings);
        v("UnlockBuildings", self.m_unlockBuildings);
        v("UnlockedItemIds", self.m_unlockedItemIds);
        v("m_buildings", self.m_buildings);
        v("m_unlockBuildings", self.m_unlockBuildings);
        v("m_unlockedItemIds", self.m_unlockedItemIds);
    }
};

class BuildingProxy final : public BaseProxy {
public:
    static constexpr const char* NAME = "BuildingProxy";
    static constexpr const char* kLevelStartTimeStamp = "kLevelStartTimeStamp";

    BuildingProxy();
    void OnRegister() override;
    void Save() override;

    BuildingModel& buildingModel() { return m_model; }
    bool IsNewUser() const { return m_isNewUser; }

    /// Makes the record of a fresh floor from the level's layout.
    void EnterNewLevel(const LevelConfig& levelConfig);
    void SaveBuildingData();
    void SaveUnlockData();
    void SaveBoth();
    /// While a stand-in floor is played, its buildings live in memory only and the stored floor stays.
    void SetStandIn(bool standIn) { m_standIn = standIn; }
    /// Takes the pad out of the open pads and adds it to the unlocked ids; the model's open pads
    /// follow with SaveBoth.
    void UnlockBuilding(const UnlockBuildingData& data);

    /// The placed buildings; none while no floor is saved. Entries are shared with the model.
    std::optional<BuildingList> Buildings;
    std::optional<UnlockBuildingList> UnlockBuildings;
    std::vector<PriceFloorPoolTransform> LevelUnlockItems;

protected:
    void WriteToStore() override { WriteModel(m_model); }

private:
    bool m_standIn = false;
    void BoundStoredValues();

    BuildingModel m_model;
    bool m_isNewUser = false;
};

}  // namespace RKGame
