#pragma once
// "Item" table: id is the item id; item 1 is coins.
#include <cstdint>
#include <string>

#include "data/DataRowBase.h"

namespace RKGame {

class DRItem final : public DataRowBase<DRItem> {
public:
    const std::string& Desc() const { return m_Desc; }     ///< description
    int32_t Type() const { return m_Type; }                ///< ItemCollectType: 1 money, 2 stack goods, 3 gear parts
    int32_t ItemAssetId() const { return m_ItemAssetId; }  ///< asset id of the world object of one item
    int32_t Price() const { return m_Price; }              ///< coins paid when one item is sold
    eng::Vector3 ItemSize() const { return m_ItemSize; }   ///< size; y is the height one item adds to a stack
    int32_t TransformItemId() const { return m_TransformItemId; }  ///< item this turns into at a converter; -1 none

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_Desc);
        v(r.m_Type);
        v(r.m_ItemAssetId);
        v(r.m_Price);
        v(r.m_ItemSize);
        v(r.m_TransformItemId);
    }

private:
    std::string m_Desc{};
    int32_t m_Type{};
    int32_t m_ItemAssetId{};
    int32_t m_Price{};
    eng::Vector3 m_ItemSize{};
    int32_t m_TransformItemId{};
};

}  // namespace RKGame
