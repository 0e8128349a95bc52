#pragma once
// The vehicle shop (form 10009): a card per row of the "Transportation" table, locked until its
// floor, then for sale for coins or diamonds, then owned or in use. Buying uses the vehicle at once;
// a player short of diamonds is offered 20 for an ad.
#include <any>
#include <vector>

#include "data/DRTransportation.h"
#include "screens/ShopCards.h"

namespace RKGame {

class TransportationItemUI : public ShopItemUI {
    ENG_TYPE(TransportationItemUI, ShopItemUI)

public:
    static void Reflect(eng::Reflector<TransportationItemUI>& r);

    void Init(const DRTransportation& row);
    void InitBuffs();
    void RefreshUI();
    void OnClick();

    eng::Ref<eng::GameObject> NewImage;
    eng::Ref<eng::Image> cashImage;
    std::optional<DRTransportation> dRTransportation;
};

class TransportationUI : public ShopDialog {
    ENG_TYPE(TransportationUI, ShopDialog)

public:
    static void Reflect(eng::Reflector<TransportationUI>& r);

    void Init() override { RefreshUI(); }
    void RefreshUI();

    eng::Ref<TransportationItemUI> transportationItemUIPrefab;
    std::vector<eng::Ref<TransportationItemUI>> transportationItemUIs;

protected:
    void Opened() override;
    void RefreshHudButton(UIMainForm& hud) override;
};

}  // namespace RKGame
