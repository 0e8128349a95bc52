#pragma once
// Per level, how many times each factory upgrade was bought: worker speed, conveyor speed and
// storage capacity. Stored under "FlowLineProxy".
#include <vector>

#include "data/DRFactoryUpgradeConfig.h"
#include "data/records/BaseProxy.h"

namespace RKGame {

enum class FactoryUpgradeType { WorkerSpeed = 1, FlowLineSpeed = 2, GoodsStorageCapacity = 3 };

class FactoryImprovementProxy final : public BaseProxy {
public:
    static constexpr const char* NAME = "FlowLineProxy";

    struct FactoryLevelData {
        int LevelWorkerProductSpeed = 0;
        int LevelFlowLineSpeed = 0;
        int LevelGoodsStorage = 0;
        int LevelTempNum1 = 0;
        int LevelTempNum2 = 0;

        template <class S, class V>
        static void Members(S& self, V&& v) {
            v("LevelWorkerProductSpeed", self.LevelWorkerProductSpeed);
            v("LevelFlowLineSpeed", self.LevelFlowLineSpeed);
            v("LevelGoodsStorage", self.LevelGoodsStorage);
            v("LevelTempNum1", self.LevelTempNum1);
            v("LevelTempNum2", self.LevelTempNum2);
        }
    };

    struct FactoryImprovementModel {
        std::vector<FactoryLevelData> FactoryLevelDataList;  ///< the entry of level L at L - 1

        template <class S, class V>
        static void Members(S& self, V&& v) {
            v("FactoryLevelDataList", self.FactoryLevelDataList);
        }
    };

    FactoryImprovementProxy();
    void OnRegister() override;

    const FactoryImprovementModel& factoryImprovementModel() const { return m_model; }

    /// The entry of a level. A level past the list but within the game's levels grows the list with
    /// zero entries; any other level answers a zero entry that is not stored.
    const FactoryLevelData& GetFlowLineLevelData(int level) { return LevelData(level); }
    int GetCurrentUpgradeLevel(int level, FactoryUpgradeType type);
    /// The highest step among the table rows of the level and kind; 0 when there is none.
    int GetMaxLevel(int level, FactoryUpgradeType type) const;
    bool IsUpgradeMax(int level, FactoryUpgradeType type) {
        return GetCurrentUpgradeLevel(level, type) >= GetMaxLevel(level, type);
    }
    /// One more step of the kind (another kind changes nothing); saves in every case.
    void SetDataLevelUp(int level, FactoryUpgradeType type);
    void TestDelete_FactoryLevelDataListData();

    std::vector<DRFactoryUpgradeConfig*> FactoryUpgradeConfigArray;

protected:
    void WriteToStore() override { WriteModel(m_model); }

private:
    static constexpr int levelStartFlowLine = 1;  ///< the level of the first entry
    int HighestConfiguredLevel() const;
    FactoryLevelData& LevelData(int level);
    static int* Count(FactoryLevelData& d, FactoryUpgradeType type);

    FactoryImprovementModel m_model;
    FactoryLevelData m_outside;  ///< answered for a level outside the game's levels
};

}  // namespace RKGame
