#pragma once
// "Scene" table: id is the scene id.
#include <cstdint>
#include <string>

#include "data/DataRowBase.h"

namespace RKGame {

class DRScene final : public DataRowBase<DRScene> {
public:
    const std::string& AssetName() const { return m_AssetName; }  ///< scene asset name
    int32_t BackgroundMusicId() const {
        return m_BackgroundMusicId;
    }  ///< "Sound" row started once the scene has loaded; only above 0

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_AssetName);
        v(r.m_BackgroundMusicId);
    }

private:
    std::string m_AssetName{};
    int32_t m_BackgroundMusicId{};
};

}  // namespace RKGame
