/*
 * Makes one diamond offer per opening and reports its outcome to the box. OnOpen clears both
 * flags, OnRewarded pays, and OnAdClosed or OnClickClose ends the dialog. The reward must be
 * reported before the ad's closing, since OnAdClosed treats an unpaid ad as a refusal.
 */
#include "screens/UIBoxOfDiamond.h"

#include <string>

#include "data/MathTool.h"
#include "engine/ui/Text.h"

namespace RKGame {

void UIBoxOfDiamond::Reflect(eng::Reflector<UIBoxOfDiamond>& r) {
    r.Field("cashText", &UIBoxOfDiamond::cashText)
        .Method("OnRewarded", &UIBoxOfDiamond::OnRewarded)
        .Method("OnAdClosed", &UIBoxOfDiamond::OnAdClosed)
        .Method("OnClickClose", &UIBoxOfDiamond::OnClickClose);
}

void UIBoxOfDiamond::OnOpen(const std::any& userData) {
    BaseDialog::OnOpen(userData);
    // Data of another type leaves the previous callbacks in place.
    if (const auto* data = std::any_cast<UIBoxOfDiamondData>(&userData)) boxOfDiamondData = *data;
    rewarded_ = false;
    closeReported_ = false;
    cashToGet = Diamonds;
    if (eng::Text* label = cashText.get()) label->set_text(std::string("x").append(MathTool::TranslateNum(cashToGet)));
}

void UIBoxOfDiamond::OnRewarded() {
    if (rewarded_ || !Available()) return;
    // Set before the callback, so a nested call cannot pay twice.
    rewarded_ = true;
    if (boxOfDiamondData.OnReward) boxOfDiamondData.OnReward(cashToGet);
}

void UIBoxOfDiamond::OnAdClosed() {
    if (rewarded_) {
        Close();
        return;
    }
    // Closed without paying (skipped): the same as refusing.
    OnClickClose();
}

void UIBoxOfDiamond::OnClickClose() {
    if (!Available() || IsClosing()) return;
    Close();
    if (rewarded_ || closeReported_) return;
    closeReported_ = true;
    if (boxOfDiamondData.OnClose) boxOfDiamondData.OnClose();
}

}  // namespace RKGame
