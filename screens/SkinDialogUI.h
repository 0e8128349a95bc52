#pragma once
// The skin shop (form 10016): a card per row of the "Skin" table, coming soon without a model, else
// for sale for diamonds, owned or worn. Buying wears the skin at once; a player short of diamonds is
// offered 20 for an ad.
#include <any>
#include <optional>
#include <vector>

#include "data/DRSkin.h"
#include "screens/ShopCards.h"

namespace RKGame {

class SkinItemUI : public ShopItemUI {
    ENG_TYPE(SkinItemUI, ShopItemUI)

public:
    static void Reflect(eng::Reflector<SkinItemUI>& r);

    void Init(const DRSkin& row);
    void InitBuffs();
    void RefreshUI();
    void OnClick();

    std::optional<DRSkin> dRSkin;
};

class SkinDialogUI : public ShopDialog {
    ENG_TYPE(SkinDialogUI, ShopDialog)

public:
    static void Reflect(eng::Reflector<SkinDialogUI>& r);

    void Init() override { RefreshUI(); }
    void RefreshUI();

    eng::Ref<SkinItemUI> skinItemUIPrefab;
    std::vector<eng::Ref<SkinItemUI>> skinItemUIs;

protected:
    void Opened() override;
    void RefreshHudButton(UIMainForm& hud) override;
};

}  // namespace RKGame
