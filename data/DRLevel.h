#pragma once
// "Level" table: id is the level number from 1.
#include <cstdint>

#include "data/DataRowBase.h"

namespace RKGame {

class DRLevel final : public DataRowBase<DRLevel> {
public:
    int32_t EnvironmentAssetId() const { return m_EnvironmentAssetId; }  ///< asset id of the level's environment object

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_EnvironmentAssetId);
    }

private:
    int32_t m_EnvironmentAssetId{};
};

}  // namespace RKGame
