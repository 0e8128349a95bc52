#pragma once
// The skin-shop button of the main screen.
#include "screens/ShopButton.h"
#include "shell/Constant.h"

namespace RKGame {

class SkinButton : public ShopButton {
    ENG_TYPE(SkinButton, ShopButton)

public:
    SkinButton() : ShopButton(UIFormType::SkinDialogUI, Constant::Setting::HasBoughtSkinBefore, "main_skin_popup") {}
};

}  // namespace RKGame
