#pragma once
// The box-of-cash dialog (form 10011): offers 80 % of the cheapest open price pad's full price (the
// lift's price when no pad is open) for a rewarded ad, and hands the amount to the box's payout.
// Closing it leaves the box standing.
#include <any>
#include <functional>

#include "engine/Object.h"
#include "ui/BaseDialog.h"

namespace eng {
class Text;
}

namespace RKGame {

class UIBoxOfCash : public BaseDialog {
    ENG_TYPE(UIBoxOfCash, BaseDialog)

public:
    static constexpr float OfferShare = 0.8f;
    static void Reflect(eng::Reflector<UIBoxOfCash>& r);

    eng::Ref<eng::Text> cashText;

    void OnOpen(const std::any& userData) override;
    void OnClickAds();
    void OnClickClose();

    int CashToGet() const { return cashToGet; }
    /// The payout the last opening was given (what a paid ad calls).
    const std::function<void(int)>& RewardBlock() const { return rewardBlock; }
    /// 80 % of the lowest full price among the open pads, or of the lift's price, truncated.
    static int ComputeOffer();

private:
    std::function<void(int)> rewardBlock;
    int cashToGet = 0;
    int openSerial_ = 0;  ///< each opening; an ad of an earlier opening pays nothing
};

}  // namespace RKGame
