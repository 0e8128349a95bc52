#pragma once
// An AI porter's stack: gear parts and other goods never mix, items slide into place with short
// tweens, and a push cart carries two columns. It leaves the inventory record alone.
#include "world/actors/CarryItemHelper.h"
#include "world/actors/Porter.h"

namespace RKGame {

class AICarryItemHelper : public CarryItemHelper {
    ENG_TYPE(AICarryItemHelper, CarryItemHelper)

public:
    enum class CarryType { None = 0, CarItem = 1, OtherItem = 2 };
    static constexpr float PlaceSeconds = 0.3f;
    static void Reflect(eng::Reflector<AICarryItemHelper>& r);

    eng::Ref<Porter> aiPorterOwner;
    /// The owner's saved push-cart level; set by the porter from its upgrade record, 0: no cart.
    int pushCartLevel = 0;

    CarryType carryType() const { return carryType_; }
    void ClearCarryType() { carryType_ = CarryType::None; }
    static bool IsResCarItem(const ResourceItem& item);
    /// Puts every item at its slot at once (after the push cart was bought).
    void ReFreshAllResPos();

    bool IsCanAddItem(ResourceItem& item) override;
    void OnItemAdded(ResourceItem& item) override { (void)item; }
    void MoveItemToPosition(ResourceItem& item) override;
    eng::Vector3 GetResourceItemPosition(int index) const override;
    bool MirrorsInventory() const override { return false; }

private:
    CarryType carryType_ = CarryType::None;
};

}  // namespace RKGame
