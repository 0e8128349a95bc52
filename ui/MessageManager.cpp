/*
 * Opens the toast and the reward popup through the UI component. The toast's text travels as the
 * form's user data, the reward as a record that is settled here when its form will not show it.
 */
#include "ui/MessageManager.h"

#include "data/GameUtil.h"
#include "framework/UIComponent.h"
#include "shell/GameEntry.h"
#include "ui/GeneralRewardDialog.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {

void MessageManager::Toast(const std::string& msg) {
    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::GlobalToast, msg, true);
}

void MessageManager::GeneralRewardDialog(int itemId, int count, bool putin, std::function<void()> click,
                                         std::function<void()> close, bool show) {
    GeneralRewardData* data = GeneralRewardData::Create(itemId, count, putin, std::move(click), std::move(close), show);
    gf::UIComponent* ui = GameEntry::UI();
    const int formId = static_cast<int>(UIFormType::GeneralReward);
    // A second request for a queued form is dropped by the queue, and its record with it.
    const bool alreadyQueued = ui && ui->GetUIInfoFromCache(formId);
    RKGame::GeneralRewardDialog::WatchOpenFailures();
    const std::optional<int> serial = UIComponentExtend::OpenUIForm(ui, formId, data, true);
    // No serial means the form was refused. A serial of -1 settles the record only if the form was
    // queued before; otherwise the record is left for the queued form.
    if (!serial || (*serial == -1 && alreadyQueued)) RKGame::GeneralRewardDialog::Settle(data);
}

void MessageManager::InstallToastOpener() {
    GameUtil::SetToastOpener([](const std::string& tip) { Instance().Toast(tip); });
}

}  // namespace RKGame
