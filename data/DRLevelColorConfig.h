#pragma once
// "LevelColorConfig" table: id is the level number; colours are HTML colour strings.
#include <cstdint>
#include <string>

#include "data/DataRowBase.h"

namespace RKGame {

class DRLevelColorConfig final : public DataRowBase<DRLevelColorConfig> {
public:
    const std::string& RecruitmentPorter() const { return m_RecruitmentPorter; }  ///< porter platforms
    const std::string& SettlementFench() const { return m_SettlementFench; }      ///< settlement counters' fences
    const std::string& SettlementPiece() const { return m_SettlementPiece; }      ///< settlement counters' pieces
    const std::string& SettlementCar() const { return m_SettlementCar; }          ///< settlement trucks

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_RecruitmentPorter);
        v(r.m_SettlementFench);
        v(r.m_SettlementPiece);
        v(r.m_SettlementCar);
    }

private:
    std::string m_RecruitmentPorter{};
    std::string m_SettlementFench{};
    std::string m_SettlementPiece{};
    std::string m_SettlementCar{};
};

}  // namespace RKGame
