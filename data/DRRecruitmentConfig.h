#pragma once
// "RecruitmentConfig" table: one row per level and porter.
#include <cstdint>

#include "data/DataRowBase.h"

namespace RKGame {

class DRRecruitmentConfig final : public DataRowBase<DRRecruitmentConfig> {
public:
    int32_t CardLevelId() const { return m_CardLevelId; }         ///< level
    int32_t PorterId() const { return m_PorterId; }               ///< porter number within the level, from 1
    int32_t UnlockPrice() const { return m_UnlockPrice; }         ///< price of hiring
    int32_t PushcartPrice() const { return m_PushcartPrice; }     ///< price of the push-cart upgrade
    int32_t ShoesPrice() const { return m_ShoesPrice; }           ///< price of the shoes upgrade
    eng::Vector3 InitPosition() const { return m_InitPosition; }  ///< world position of the platform
    eng::Vector3 InitEular() const { return m_InitEular; }        ///< platform rotation, Euler degrees

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_CardLevelId);
        v(r.m_PorterId);
        v(r.m_UnlockPrice);
        v(r.m_PushcartPrice);
        v(r.m_ShoesPrice);
        v(r.m_InitPosition);
        v(r.m_InitEular);
    }

private:
    int32_t m_CardLevelId{};
    int32_t m_PorterId{};
    int32_t m_UnlockPrice{};
    int32_t m_PushcartPrice{};
    int32_t m_ShoesPrice{};
    eng::Vector3 m_InitPosition{};
    eng::Vector3 m_InitEular{};
};

}  // namespace RKGame
