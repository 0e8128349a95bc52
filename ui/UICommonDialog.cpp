/*
 * Fills a confirm/cancel form from a pooled record and runs the callback of the button pressed.
 * OnOpen takes the record out of the user data, both button handlers go through Answer, and
 * answering, closing and destroying all end in ReleaseData. A null m_DialogData means there is no
 * record to answer for or give back, so repeated taps and the later OnClose and OnDestroy calls do
 * nothing more with it.
 */
#include "ui/UICommonDialog.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {

CommonDialogData* CommonDialogData::Create(std::string context, std::string confirm, std::function<void()> confirmEvent,
                                           std::string cancel, std::function<void()> cancelEvent) {
    auto* data = gf::ReferencePool::Acquire<CommonDialogData>();
    data->m_Context = std::move(context);
    data->m_Confirm = std::move(confirm);
    data->m_ConfirmEvent = std::move(confirmEvent);
    data->m_Cancel = std::move(cancel);
    data->m_CancelEvent = std::move(cancelEvent);
    return data;
}

void CommonDialogData::Clear() {
    m_Context.clear();
    m_Confirm.clear();
    m_Cancel.clear();
    // Resetting the callbacks also destroys whatever they captured, so a cleared record keeps none
    // of the opener's objects alive.
    m_ConfirmEvent = nullptr;
    m_CancelEvent = nullptr;
}

void UICommonDialog::Reflect(eng::Reflector<UICommonDialog>& r) {
    r.Field("m_ContextText", &UICommonDialog::m_ContextText)
        .Field("m_ConfirmText", &UICommonDialog::m_ConfirmText)
        .Field("m_CancelText", &UICommonDialog::m_CancelText)
        .Field("m_ConfirmGo", &UICommonDialog::m_ConfirmGo)
        .Field("m_CancelGo", &UICommonDialog::m_CancelGo)
        .Method("OnConfirm", &UICommonDialog::OnConfirm)
        .Method("OnCancel", &UICommonDialog::OnCancel);
}

void UICommonDialog::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // The pointer form of any_cast gives null instead of throwing when the user data is empty or
    // holds another type. The stored type must be exactly CommonDialogData*, and that pointer can
    // itself be null, hence the two tests.
    CommonDialogData* const* data = std::any_cast<CommonDialogData*>(&userData);
    if (!data || !*data) {
        GameLog().Error("UICommonDialog Open Fail data is null");
        m_DialogData = nullptr;
        UIComponentExtend::CloseUIForm(GameEntry::UI(), this);
        return;
    }
    m_DialogData = *data;
    if (eng::Text* t = m_ContextText.get()) t->set_text(m_DialogData->Context());
    if (eng::Text* t = m_ConfirmText.get()) t->set_text(m_DialogData->Confirm());
    if (eng::GameObject* go = m_ConfirmGo.get()) go->SetActive(true);
    const bool hasCancel = static_cast<bool>(m_DialogData->CancelEvent());
    // Set in both directions, so the button's state from an earlier opening does not carry over.
    if (eng::GameObject* go = m_CancelGo.get()) go->SetActive(hasCancel);
    if (hasCancel)
        if (eng::Text* t = m_CancelText.get()) t->set_text(m_DialogData->Cancel());
}

void UICommonDialog::OnConfirm() { Answer(true); }

void UICommonDialog::OnCancel() { Answer(false); }

void UICommonDialog::Answer(bool confirm) {
    if (!m_DialogData) return;  // a second tap after the answer
    // Copied, not referenced: the callback may close this dialog itself, and OnClose then releases
    // the record that holds the original function.
    std::function<void()> event = confirm ? m_DialogData->ConfirmEvent() : m_DialogData->CancelEvent();
    if (event) event();
    UIComponentExtend::CloseUIForm(GameEntry::UI(), this);
    ReleaseData();
}

void UICommonDialog::OnClose(bool isShutdown, const std::any& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    // Closed without an answer: the record still goes back to the pool.
    ReleaseData();
}

void UICommonDialog::OnDestroy() {
    ReleaseData();
    UGuiForm::OnDestroy();
}

void UICommonDialog::ReleaseData() {
    CommonDialogData* data = m_DialogData;
    // Nulled before the release, so a nested or later call finds nothing and the record cannot
    // enter the pool twice.
    m_DialogData = nullptr;
    if (data) gf::ReferencePool::Release(data);
}

}  // namespace RKGame
