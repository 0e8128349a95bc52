#pragma once
// "RewardRnd" table: the prizes of the ad-reward modules.
#include <cstdint>
#include <string>

#include "data/DataRowBase.h"

namespace RKGame {

class DRRewardRnd final : public DataRowBase<DRRewardRnd> {
public:
    int32_t Type() const { return m_Type; }                       ///< module kind the prize belongs to
    int32_t ItemId() const { return m_ItemId; }                   ///< item given; 1001 the lucky spin's gift box
    int32_t Chance() const { return m_Chance; }                   ///< weight in the weighted pick
    int32_t Num() const { return m_Num; }                         ///< amount given
    const std::string& ImageName() const { return m_ImageName; }  ///< sprite in the reward atlas

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_Type);
        v(r.m_ItemId);
        v(r.m_Chance);
        v(r.m_Num);
        v(r.m_ImageName);
    }

private:
    int32_t m_Type{};
    int32_t m_ItemId{};
    int32_t m_Chance{};
    int32_t m_Num{};
    std::string m_ImageName{};
};

}  // namespace RKGame
