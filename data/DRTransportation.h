#pragma once
// "Transportation" table: id is the vehicle id.
#include <cstdint>
#include <string>
#include <vector>

#include "data/DataRowBase.h"

namespace RKGame {

class DRTransportation final : public DataRowBase<DRTransportation> {
public:
    int32_t PrticeType() const { return m_PrticeType; }  ///< price currency: 0 coins, 1 diamonds
    int32_t Price() const { return m_Price; }            ///< price
    const std::vector<int32_t>& BuffType() const {
        return m_BuffType;
    }  ///< PlayerBuffType per buff; a first -1 means none
    const std::vector<int32_t>& BuffValue() const { return m_BuffValue; }  ///< buff values, paired with BuffType
    int32_t UnlockLevel() const { return m_UnlockLevel; }                  ///< level from which it can be bought
    const std::string& IconName() const { return m_IconName; }             ///< sprite in the vehicle atlas
    int32_t AssetId() const { return m_AssetId; }                          ///< asset id of the vehicle object

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_PrticeType);
        v(r.m_Price);
        v(r.m_BuffType);
        v(r.m_BuffValue);
        v(r.m_UnlockLevel);
        v(r.m_IconName);
        v(r.m_AssetId);
    }

private:
    int32_t m_PrticeType{};
    int32_t m_Price{};
    std::vector<int32_t> m_BuffType{};
    std::vector<int32_t> m_BuffValue{};
    int32_t m_UnlockLevel{};
    std::string m_IconName{};
    int32_t m_AssetId{};
};

}  // namespace RKGame
