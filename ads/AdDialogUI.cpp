/*
 * Shows an AdDialogData record and runs its actions from the two buttons. The opener builds the
 * record with Create and passes the shared pointer as user data; OnOpen keeps it and fills the
 * texts, and each click handler runs its action and then closes the dialog. The opening and the ad
 * click are tracked with the player's level.
 */
#include "ads/AdDialogUI.h"

#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/ui/Text.h"
#include "services/TLog.h"

namespace RKGame {

namespace {
void Track(const char* event) {
    UserProxy* user = ProxyManager::UserProxy();
    TLog::Add(TrackingPointPath::Level, event, {BoxedValue("level"), BoxedValue(user ? user->Level() : 0)});
}
}  // namespace

std::shared_ptr<AdDialogData> AdDialogData::Create(std::string description, std::string adText,
                                                   std::function<void()> onClickAd,
                                                   std::function<void()> onClickClose) {
    auto data = std::make_shared<AdDialogData>();
    data->description = std::move(description);
    data->adText = std::move(adText);
    data->OnClickAd = std::move(onClickAd);
    data->OnClickClose = std::move(onClickClose);
    return data;
}

void AdDialogUI::Reflect(eng::Reflector<AdDialogUI>& r) {
    r.Field("desText", &AdDialogUI::desText)
        .Field("adText", &AdDialogUI::adText)
        .Method("OnClickAd", &AdDialogUI::OnClickAd)
        .Method("OnClickClose", &AdDialogUI::OnClickClose);
}

void AdDialogUI::OnOpen(const std::any& userData) {
    BaseDialog::OnOpen(userData);
    // The pointer form of any_cast gives null for another type instead of throwing. The user data
    // must hold exactly this shared_ptr type; a plain AdDialogData does not match.
    if (const auto* data = std::any_cast<std::shared_ptr<AdDialogData>>(&userData); data && *data) adDialogData = *data;
    if (adDialogData) {
        if (eng::Text* t = desText.get()) t->set_text(adDialogData->description);
        if (eng::Text* t = adText.get()) t->set_text(adDialogData->adText);
    }
    Track("pnl_ad_diamond_show");
}

void AdDialogUI::OnClickAd() {
    Track("pnl_ad_diamond_click");
    // The action runs while the dialog is still open; Close comes last.
    if (adDialogData && adDialogData->OnClickAd) adDialogData->OnClickAd();
    Close();
}

void AdDialogUI::OnClickClose() {
    if (adDialogData && adDialogData->OnClickClose) adDialogData->OnClickClose();
    Close();
}

}  // namespace RKGame
