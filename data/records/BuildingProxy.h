#pragma once
// The saved floor of the current level: the placed buildings with what they hold, the price pads
// open for payment with what was paid in, and the pads already unlocked.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/BaseProxy.h"
#include "data/LevelConfig.h"

namespace RKGame {

struct BuildingData {
    int id = 0;  ///< the building's id in the level layout
    int level = 1;

    static std::shared_ptr<BuildingData> Create(int id, std::optional<std::vector<int>> counts = std::nullopt,
                                                std::optional<std::vector<int>> types = std::nullopt);
    std::string ToString() const;  ///< "id:5,level:1,count:[300]"

    /// Item ids held (1: coins), and the count of each at the same positions. They change only through
    /// the building record, which saves them.
    const std::vector<int>& resourceType() const { return resourceType_; }
    const std::vector<int>& resourceCount() const { return resourceCount_; }

    template <class S, class V>
    static void Members(S& self, V&& v) {
        v("id", self.id);
        v("level", self.level);
        v("resourceType", self.resourceType_);
        v("resourceCount", self.resourceCount_);
    }

private:
    friend class BuildingProxy;
    std::vector<int> resourceType_;
    std::vector<int> resourceCount_;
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

/// Stored under "BuildingProxy". The stored text holds each list twice, under the name of its
/// property and of the field behind it; in memory there is one.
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
    void OnRegister() override {}
    void Save() override;

    const BuildingModel& buildingModel() const { return m_model; }
    bool IsNewUser() const { return m_isNewUser; }

    /// The placed buildings; none while no floor is saved. The entries are the record's own: they
    /// change through the methods below, which save.
    const std::optional<BuildingList>& Buildings() const { return m_model.m_buildings; }
    /// The pads open for payment.
    const std::optional<UnlockBuildingList>& UnlockBuildings() const { return m_model.m_unlockBuildings; }
    /// The current layout's pads not unlocked yet.
    const std::vector<PriceFloorPoolTransform>& LevelUnlockItems() const { return m_levelUnlockItems; }
    bool IsUnlocked(int padId) const;
    /// Whether `pad` is one of the open pads (the same entry, not only the same id).
    bool IsOpen(const UnlockBuildingData& pad) const;
    bool IsOpen(int padId) const;

    /// Makes the record of a fresh floor from the level's layout.
    void EnterNewLevel(const LevelConfig& levelConfig);
    /// Forgets the saved floor (Buildings becomes none).
    void ForgetFloor();
    void AddBuilding(std::shared_ptr<BuildingData> data);
    void AddUnlockBuilding(std::shared_ptr<UnlockBuildingData> data);
    /// Sets the count at `slot` of a building's entry; a slot the entry does not have is an error.
    void SetResourceCount(BuildingData& data, size_t slot, int count);
    /// Grows a building's lists to `slots` entries of `itemId` with count 0; saves only when they grew.
    void ReserveSlots(BuildingData& data, size_t slots, int itemId);
    /// Adds `change` to the count of `itemId` (never below 0); an item not held yet is appended when
    /// the change is positive.
    void ChangeResourceCount(BuildingData& data, int itemId, int change);
    void SetPaid(UnlockBuildingData& pad, int paid);
    /// Takes the pad out of the open pads and adds it to the unlocked ids.
    void UnlockBuilding(const UnlockBuildingData& data);
    /// The record holds one copy of the floor, so these only save it.
    void SaveBuildingData() { Save(); }
    void SaveUnlockData() { Save(); }
    void SaveBoth() { Save(); }
    /// While a stand-in floor is played, its buildings live in memory only and the stored floor stays.
    void SetStandIn(bool standIn) { m_standIn = standIn; }

protected:
    void WriteToStore() override { WriteModel(m_model); }

private:
    bool m_standIn = false;
    void BoundStoredValues();

    BuildingModel m_model;
    std::vector<PriceFloorPoolTransform> m_levelUnlockItems;
    bool m_isNewUser = false;
};

}  // namespace RKGame
