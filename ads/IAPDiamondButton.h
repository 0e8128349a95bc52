#pragma once
// A diamond tile of the store: shows its count and its price. Nothing is sold for money in this game, so
// its click does nothing.
#include <string>

#include "engine/Component.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace RKGame {

class IAPDiamondButton : public eng::Component {
    ENG_TYPE(IAPDiamondButton, eng::Component)

public:
    static void Reflect(eng::Reflector<IAPDiamondButton>& r);
    bool ReceivesUpdates() const override { return false; }

    void Awake() override;
    void OnClick() {}

    std::string productId;
    std::string productIdiOS;
    int diamondCount = 0;
    float price = 0;
    eng::Ref<eng::Text> diamondText;
    eng::Ref<eng::Text> priceText;
    eng::Ref<eng::Button> btn;
};

}  // namespace RKGame
