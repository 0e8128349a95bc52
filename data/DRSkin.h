#pragma once
// "Skin" table: id is the skin id.
#include <cstdint>
#include <string>
#include <vector>

#include "data/DataRowBase.h"

namespace RKGame {

class DRSkin final : public DataRowBase<DRSkin> {
public:
    int32_t Price() const { return m_Price; }                              ///< price
    const std::string& IconName() const { return m_IconName; }             ///< sprite in the skin atlas
    const std::vector<int32_t>& BuffType() const { return m_BuffType; }    ///< as for vehicles
    const std::vector<int32_t>& BuffValue() const { return m_BuffValue; }  ///< as for vehicles
    int32_t AssetId() const { return m_AssetId; }  ///< asset id of the skin; -1 not yet available

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_Price);
        v(r.m_IconName);
        v(r.m_BuffType);
        v(r.m_BuffValue);
        v(r.m_AssetId);
    }

private:
    int32_t m_Price{};
    std::string m_IconName{};
    std::vector<int32_t> m_BuffType{};
    std::vector<int32_t> m_BuffValue{};
    int32_t m_AssetId{};
};

}  // namespace RKGame
