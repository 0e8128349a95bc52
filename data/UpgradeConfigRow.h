#pragma once
// The columns the three upgrade-step tables share: one row per level, upgrade kind and step.
#include <cstdint>
#include <string>

#include "data/DataRowBase.h"

namespace RKGame {

template <class Row>
class UpgradeConfigRow : public DataRowBase<Row> {
public:
    int32_t CardLevelId() const { return m_CardLevelId; }      ///< level the row belongs to
    int32_t UpgradeItemId() const { return m_UpgradeItemId; }  ///< upgrade kind (FactoryUpgradeType)
    int32_t UpgradeLevel() const {
        return m_UpgradeLevel;
    }                                          ///< step from 1; the highest step of a level and kind is its maximum
    int32_t Price() const { return m_Price; }  ///< coins for reaching this step
    const std::string& UpgradeName() const { return m_UpgradeName; }  ///< display name

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_CardLevelId);
        v(r.m_UpgradeItemId);
        v(r.m_UpgradeLevel);
        v(r.m_Price);
        v(r.m_UpgradeName);
    }

protected:
    int32_t m_CardLevelId{};
    int32_t m_UpgradeItemId{};
    int32_t m_UpgradeLevel{};
    int32_t m_Price{};
    std::string m_UpgradeName{};
};

}  // namespace RKGame
