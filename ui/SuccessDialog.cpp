/*
 * Next raises the user's level by one and closes the success dialog, while retry just closes the
 * fail dialog.
 */
#include "ui/SuccessDialog.h"

#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"

namespace RKGame {

void SuccessDialog::Reflect(eng::Reflector<SuccessDialog>& r) { r.Method("OnClickNext", &SuccessDialog::OnClickNext); }

void SuccessDialog::OnClickNext() {
    // Without a user record the level is skipped, but the dialog still closes.
    if (UserProxy* user = ProxyManager::UserProxy()) user->AddLevel(1);
    Close();
}

void FailDialog::Reflect(eng::Reflector<FailDialog>& r) { r.Method("OnClickRetry", &FailDialog::OnClickRetry); }

void FailDialog::OnClickRetry() { Close(); }

}  // namespace RKGame
