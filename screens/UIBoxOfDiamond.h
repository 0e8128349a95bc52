#pragma once
// The box-of-diamonds dialog (form 10013): offers 30 diamonds for a rewarded ad. The ad button of its
// asset pays through OnRewarded and closes the dialog afterwards; the close button refuses the offer,
// which takes the box away. One opening pays at most once.
#include <any>
#include <functional>

#include "engine/Object.h"
#include "ui/BaseDialog.h"
#include "world/UIBoxOfDiamondData.h"

namespace eng {
class Text;
}

namespace RKGame {

class UIBoxOfDiamond : public BaseDialog {
    ENG_TYPE(UIBoxOfDiamond, BaseDialog)

public:
    static constexpr int Diamonds = 30;
    static void Reflect(eng::Reflector<UIBoxOfDiamond>& r);

    eng::Ref<eng::Text> cashText;

    void OnOpen(const std::any& userData) override;
    /// The ad paid: the offer goes to the box, once per opening.
    void OnRewarded();
    /// The ad closed: the dialog closes; a paid offer tells the box nothing more.
    void OnAdClosed();
    /// The player refused: the dialog closes and the box is told.
    void OnClickClose();

    int CashToGet() const { return cashToGet; }
    bool Rewarded() const { return rewarded_; }

private:
    UIBoxOfDiamondData boxOfDiamondData;
    int cashToGet = Diamonds;
    bool rewarded_ = false;
    bool closeReported_ = false;
};

}  // namespace RKGame
