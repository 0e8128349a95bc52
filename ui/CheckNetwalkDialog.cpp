/*
 * Decides whether the player must be told about a missing network, and asks again after each
 * dismissal. CheckNetwork is static and needs no open form: it leaves at the first condition that
 * does not hold and opens the form only at the end. OnClose arms a one-shot timer that leads back
 * to it.
 */
#include "ui/CheckNetwalkDialog.h"

#include "data/Utils.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/ui/Selectable.h"
#include "framework/ConfigComponent.h"
#include "framework/UIComponent.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {

void CheckNetwalkDialog::Reflect(eng::Reflector<CheckNetwalkDialog>& r) {
    r.Field("btnTry", &CheckNetwalkDialog::btnTry);
}

void CheckNetwalkDialog::CheckNetwork() {
    gf::ConfigComponent* config = GameEntry::Config();
    const int level = config ? config->GetInt(Constant::Config::Default_NetworkCheckLevel,
                                              Constant::Config::Default_NetworkCheckLevelValue)
                             : Constant::Config::Default_NetworkCheckLevelValue;
    // With a configured level of 2, a player of level 1 leaves at the level test below and one of
    // level 2 goes on.
    if (level == 0) return;
    UserProxy* user = ProxyManager::UserProxy();
    if (!user || user->Level() < level) return;
    if (Utils::CheckNetworkOk()) return;
    gf::UIComponent* ui = GameEntry::UI();
    // Several callers may check at once: one form is enough.
    const int formId = static_cast<int>(UIFormType::CheckNetwork);
    if (UIComponentExtend::HasUIForm(ui, formId)) return;
    if (ui) {
        const std::string path = UIComponentExtend::GetFormAssetPath(formId);
        // Forms still loading are looked up by asset path, so an empty path skips this test.
        if (!path.empty() && ui->IsLoadingUIForm(path)) return;
    }
    UIComponentExtend::OpenUIForm(ui, formId, {}, true);
}

void CheckNetwalkDialog::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    if (eng::Button* b = btnTry.get()) b->onClick.AddListener([this] { Close(); });
}

void CheckNetwalkDialog::OnClose(bool isShutdown, const std::any& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    // Cancelling first leaves at most one recheck pending; on shutdown none is started, so no form
    // opens while the game ends.
    m_Recheck.Cancel();
    if (!isShutdown) m_Recheck = eng::Timers::Once(this, RecheckDelay, [] { CheckNetwork(); });
}

}  // namespace RKGame
