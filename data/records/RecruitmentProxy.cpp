#include "data/records/RecruitmentProxy.h"

#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

RecruitmentProxy::RecruitmentProxy() : BaseProxy(NAME) {
    if (auto stored = ReadModel<RecruitmentModel>()) {
        m_model = std::move(*stored);
        for (AiPorterData& d : m_model.AiPorterDataList)
            if (d.PaidPrice < 0) d.PaidPrice = 0;
    }
    if (m_model.AiPorterDataList.empty()) {
        NewData();
        Save();
    }
}

void RecruitmentProxy::FetchRows() {
    auto* tables = GameEntry::DataTable();
    auto* table = tables ? tables->GetDataTable<DRRecruitmentConfig>() : nullptr;
    if (!table) {
        GameLog("RecruitmentProxy").Error("the \"RecruitmentConfig\" table is not loaded.");
        RecruitmentConfigArray.clear();
        return;
    }
    RecruitmentConfigArray = table->GetAllDataRows();
}

void RecruitmentProxy::OnRegister() { FetchRows(); }

int RecruitmentProxy::PlayerLevel() {
    auto* user = ProxyManager::UserProxy();
    return user ? user->Level() : 1;
}

void RecruitmentProxy::NewData() {
    if (!m_model.AiPorterDataList.empty()) return;
    m_model = RecruitmentModel{};
    FetchRows();
    const int level = PlayerLevel();
    for (const DRRecruitmentConfig* row : RecruitmentConfigArray)
        if (row->CardLevelId() == level) m_model.AiPorterDataList.push_back(AiPorterData{row->PorterId()});
}

const DRRecruitmentConfig* RecruitmentProxy::GetDRPorterConfig(int porterId) const {
    const int level = PlayerLevel();
    for (const DRRecruitmentConfig* row : RecruitmentConfigArray)
        if (row->CardLevelId() == level && row->PorterId() == porterId) return row;
    return RecruitmentConfigArray.empty() ? nullptr : RecruitmentConfigArray.front();
}

int RecruitmentProxy::GetCurrentLevelPorterNum() const {
    const int level = PlayerLevel();
    int n = 0;
    for (const DRRecruitmentConfig* row : RecruitmentConfigArray) n += row->CardLevelId() == level ? 1 : 0;
    return n;
}

RecruitmentProxy::AiPorterData* RecruitmentProxy::FindAiPorterData(int porterId) {
    auto find = [this, porterId]() -> AiPorterData* {
        for (AiPorterData& d : m_model.AiPorterDataList)
            if (d.PorterId == porterId) return &d;
        return nullptr;
    };
    if (AiPorterData* d = find()) return d;
    if (static_cast<int64_t>(m_model.AiPorterDataList.size()) < porterId) {
        ClearRecruitmentProxyData();
        return find();
    }
    return nullptr;
}

RecruitmentProxy::AiPorterUpgardeInfo RecruitmentProxy::GetUpgardeNextInfo(int porterId) {
    AiPorterUpgardeInfo info;
    const AiPorterData* d = GetAiPorterData(porterId);
    if (!d) return info;
    const DRRecruitmentConfig* row = GetDRPorterConfig(porterId);
    if (!row) {
        // No price to ask: offer nothing rather than a free step.
        GameLog("RecruitmentProxy").Error("no \"RecruitmentConfig\" row for porter {0}.", porterId);
        info.IsMax = true;
        return info;
    }
    if (d->IsLock) {
        info._RecruitmentUpgradeType = RecruitmentUpgradeType::Porter;
        info.Price = row->UnlockPrice();
    } else if (d->PushCartLevel == 0) {
        info._RecruitmentUpgradeType = RecruitmentUpgradeType::Capacity;
        info.Price = row->PushcartPrice();
    } else if (d->ShoesLevel == 0) {
        info._RecruitmentUpgradeType = RecruitmentUpgradeType::Speed;
        info.Price = row->ShoesPrice();
    } else {
        info.IsMax = true;
    }
    return info;
}

void RecruitmentProxy::UpgardeSuccess(int porterId) {
    const AiPorterUpgardeInfo info = GetUpgardeNextInfo(porterId);
    AiPorterData* d = FindAiPorterData(porterId);
    if (!d) return;
    if (info.IsMax) {
        d->IsLock = false;
    } else {
        switch (info._RecruitmentUpgradeType) {
            case RecruitmentUpgradeType::Porter: d->IsLock = false; break;
            case RecruitmentUpgradeType::Capacity: d->PushCartLevel = 1; break;
            case RecruitmentUpgradeType::Speed: d->ShoesLevel = 1; break;
        }
    }
    Save();
}

void RecruitmentProxy::SavePaidPrice(int porterId, int value) {
    GetUpgardeNextInfo(porterId);
    AiPorterData* d = FindAiPorterData(porterId);
    if (!d) return;
    d->PaidPrice = value;
    Save();
}

void RecruitmentProxy::ClearRecruitmentProxyData() {
    m_model.AiPorterDataList.clear();
    Save();
    NewData();
}

}  // namespace RKGame
