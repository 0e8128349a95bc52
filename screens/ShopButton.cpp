/*
 * Drives the shop buttons: the pointing hand follows a stored flag, and a click opens the shop and
 * reports the player's level. RefreshState re-reads the flags, so it has to run again after they
 * change. The flag and event names are kept as plain pointers, so a subclass must pass strings
 * that outlive the button.
 */
#include "screens/ShopButton.h"

#include "engine/ui/RectTransform.h"
#include "screens/ShopCards.h"
#include "screens/TransportButton.h"
#include "services/TLog.h"
#include "shell/GameEntry.h"
#include "ui/UIComponentExtend.h"
#include "world/GameManager.h"

namespace RKGame {

void ShopButton::Reflect(eng::Reflector<ShopButton>& r) {
    r.Field("guideHand", &ShopButton::guideHand).Method("OnClick", &ShopButton::OnClick);
}

void ShopButton::RefreshState() {
    if (ShopFlag(openedFlag_))
        HidePointingHand(guideHand.get());
    else
        ShowGuide();
}

void ShopButton::ShowGuide() { ShowPointingHand(guideHand.get()); }

bool ShopButton::IsGuideShowing() const { return IsHandShowing(guideHand.get()); }

void ShopButton::OnClick() {
    GameManager* level = GameManager::Instance();
    // Clicks outside play are ignored completely: no form opens, the hand stays and nothing is
    // tracked.
    if (!level || level->gameState() != GameState::Playing) return;
    // Hides the hand without storing anything; if the flag is still unset at the next
    // RefreshState, the hand comes back.
    HidePointingHand(guideHand.get());
    UIComponentExtend::OpenUIForm(GameEntry::UI(), shop_, {}, true);
    TLog::Add(TrackingPointPath::Main, clickEvent_, {BoxedValue("level"), BoxedValue(ShopPlayerLevel())});
}

void TransportButton::Reflect(eng::Reflector<TransportButton>& r) { r.Field("newIcon", &TransportButton::newIcon); }

void TransportButton::RefreshState() {
    // The base part handles the hand; the badge below depends on a separate flag, so hand and
    // badge can show independently.
    ShopButton::RefreshState();
    if (eng::RectTransform* badge = newIcon.get())
        badge->gameObject()->SetActive(ShopFlag(Constant::Setting::HasUnlockNewTransportation));
}

}  // namespace RKGame
