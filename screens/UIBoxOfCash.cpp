/*
 * Offers cash for watching a rewarded ad. OnOpen stores the payout callback and fixes the amount,
 * so the sum shown is the sum paid even if pads change while the ad runs. OnClickAds remembers the
 * opening's serial number, and the reward callback pays only while that number is still current.
 */
#include "screens/UIBoxOfCash.h"

#include <climits>
#include <string>

#include "ads/ZNAdManager.h"
#include "data/MathTool.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ProxyManager.h"
#include "engine/ui/Text.h"
#include "shell/GameLog.h"
#include "world/GameManager.h"

namespace RKGame {

void UIBoxOfCash::Reflect(eng::Reflector<UIBoxOfCash>& r) {
    r.Field("cashText", &UIBoxOfCash::cashText)
        .Method("OnClickAds", &UIBoxOfCash::OnClickAds)
        .Method("OnClickClose", &UIBoxOfCash::OnClickClose);
}

// Inactive or missing pads don't count. With open pads at 99 and 250 the lowest is 99, and 99 *
// 0.8 = 79.2 gives 79. Without a usable pad the level's SuccessItemCount takes the place of the
// lowest price; without a game manager the offer is 0.
int UIBoxOfCash::ComputeOffer() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return 0;
    int lowest = INT_MAX;
    BuildingProxy* floor = ProxyManager::BuildingProxy();
    if (floor && floor->UnlockBuildings()) {
        for (const auto& pad : *floor->UnlockBuildings()) {
            if (!pad) continue;
            const PriceFloorPoolTransform* layout = gm->GetPriceFloorPoolTransform(pad->id);
            if (!layout) {
                GameLog("UIBoxOfCash").Warning("open pad {0} has no layout record; left out of the offer", pad->id);
                continue;
            }
            if (layout->Price < lowest) lowest = layout->Price;
        }
    }
    const int price = lowest == INT_MAX ? gm->currentLevelConfig().SuccessItemCount : lowest;
    return static_cast<int>(static_cast<float>(price) * OfferShare);
}

void UIBoxOfCash::OnOpen(const std::any& userData) {
    BaseDialog::OnOpen(userData);
    ++openSerial_;
    // Only an exact std::function<void(int)> matches; a bare lambda in the any would leave the
    // previous opening's callback in place.
    if (const auto* block = std::any_cast<std::function<void(int)>>(&userData)) rewardBlock = *block;
    cashToGet = ComputeOffer();
    if (eng::Text* label = cashText.get()) label->set_text(std::string("x").append(MathTool::TranslateNum(cashToGet)));
}

void UIBoxOfCash::OnClickAds() {
    ZNAdManager* ads = ZNAdManager::Instance();
    if (!ads) return;
    eng::Ref<UIBoxOfCash> self(this);
    const int serial = openSerial_;
    ads->ShowRewardedAD(
        AdsTuKey::tarnwick_tool_gift_R, nullptr, nullptr,
        [self](const std::string&) {
            // Closing leaves the serial alone, so a reward reported after this still pays.
            if (UIBoxOfCash* dialog = self.get()) dialog->Close(true);
        },
        [self, serial](const std::string&, const std::string&) {
            UIBoxOfCash* dialog = self.get();
            // An ad of an earlier opening (or one that already paid) pays nothing more.
            if (!dialog || dialog->openSerial_ != serial) return;
            // Raised before paying, so a repeated reward call finds an outdated serial.
            ++dialog->openSerial_;
            if (dialog->rewardBlock) dialog->rewardBlock(dialog->cashToGet);
        },
        nullptr);
}

void UIBoxOfCash::OnClickClose() { Close(); }

}  // namespace RKGame
