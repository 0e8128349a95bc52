#pragma once
// The vehicle-shop button of the main screen; besides the hand it shows a badge while a newly
// unlocked vehicle waits in the shop.
#include "screens/ShopButton.h"
#include "shell/Constant.h"

namespace RKGame {

class TransportButton : public ShopButton {
    ENG_TYPE(TransportButton, ShopButton)

public:
    static void Reflect(eng::Reflector<TransportButton>& r);

    TransportButton()
        : ShopButton(UIFormType::UITransport, Constant::Setting::HasBoughtTransportationBefore,
                     "main_transport_click") {}

    /// Re-reads whether the pointing hand and the new-vehicle badge show.
    void RefreshState() override;

    eng::Ref<eng::RectTransform> newIcon;
};

}  // namespace RKGame
