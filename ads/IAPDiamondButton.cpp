/*
 * Fills the count and price labels once in Awake and connects the button to OnClick; a count or
 * price changed later does not reach the labels, as nothing here writes them again.
 */
#include "ads/IAPDiamondButton.h"

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/Text.h"

namespace RKGame {

void IAPDiamondButton::Reflect(eng::Reflector<IAPDiamondButton>& r) {
    r.Field("productId", &IAPDiamondButton::productId)
        .Field("productIdiOS", &IAPDiamondButton::productIdiOS)
        .Field("diamondCount", &IAPDiamondButton::diamondCount)
        .Field("price", &IAPDiamondButton::price)
        .Field("diamondText", &IAPDiamondButton::diamondText)
        .Field("priceText", &IAPDiamondButton::priceText);
}

void IAPDiamondButton::Awake() {
    btn = GetComponent<eng::Button>();
    if (eng::Button* b = btn.get()) {
        eng::Ref<IAPDiamondButton> self(this);
        b->onClick.AddListener([self] {
            if (IAPDiamondButton* me = self.get()) me->OnClick();
        });
    }
    if (eng::Text* t = diamondText.get()) t->set_text(gf::Text::Format("{0}", diamondCount));
    // The format keeps two decimals, so a price of 4.5 reads $4.50.
    if (eng::Text* t = priceText.get()) t->set_text(gf::Text::Format("{0:$0.00}", price));
}

}  // namespace RKGame
