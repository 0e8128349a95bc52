#pragma once
// Per hireable AI porter of the current level: hired or not, push cart, shoes, and the coins paid
// towards its next step.
#include <vector>

#include "data/DRRecruitmentConfig.h"
#include "data/records/BaseProxy.h"

namespace RKGame {

class RecruitmentProxy final : public BaseProxy {
public:
    static constexpr const char* NAME = "RecruitmentProxy";

    struct AiPorterData {
        int PorterId = 0;
        bool IsLock = true;     ///< not hired yet
        int PushCartLevel = 0;  ///< 1 once the push cart is bought
        int ShoesLevel = 0;     ///< 1 once the shoes are bought
        int PaidPrice = 0;      ///< coins paid towards the next step
        int TempLevel = 0;

        void SetPorterId(int id) { PorterId = id; }

        template <class S, class V>
        static void Members(S& self, V&& v) {
            v("PorterId", self.PorterId);
            v("IsLock", self.IsLock);
            v("PushCartLevel", self.PushCartLevel);
            v("ShoesLevel", self.ShoesLevel);
            v("PaidPrice", self.PaidPrice);
            v("TempLevel", self.TempLevel);
        }
    };

    struct RecruitmentModel {
        std::vector<AiPorterData> AiPorterDataList;

        template <class S, class V>
        static void Members(S& self, V&& v) {
            v("AiPorterDataList", self.AiPorterDataList);
        }
    };

    enum class RecruitmentUpgradeType { Porter = 1, Capacity = 2, Speed = 3 };

    struct AiPorterUpgardeInfo {
        bool IsMax = false;
        int Price = 0;
        RecruitmentUpgradeType _RecruitmentUpgradeType = RecruitmentUpgradeType::Porter;
    };

    RecruitmentProxy();
    void OnRegister() override;

    const RecruitmentModel& recruitmentModel() const { return m_model; }

    /// The level's row for the porter, else the table's first row; null for an empty table.
    const DRRecruitmentConfig* GetDRPorterConfig(int porterId) const;
    int GetCurrentLevelPorterNum() const;
    /// The porter's entry. An id past the saved list means the list is of another level: it is
    /// rebuilt for the current one. Null when the porter has no entry. Valid until the next rebuild.
    const AiPorterData* GetAiPorterData(int porterId) { return FindAiPorterData(porterId); }
    /// Hire first, then the push cart, then the shoes.
    AiPorterUpgardeInfo GetUpgardeNextInfo(int porterId);
    void UpgardeSuccess(int porterId);
    void SavePaidPrice(int porterId, int value);
    /// Rebuilds the entries for the current level.
    void ClearRecruitmentProxyData();

    std::vector<DRRecruitmentConfig*> RecruitmentConfigArray;

protected:
    void WriteToStore() override { WriteModel(m_model); }

private:
    AiPorterData* FindAiPorterData(int porterId);
    void NewData();
    void FetchRows();
    static int PlayerLevel();

    RecruitmentModel m_model;
};

}  // namespace RKGame
