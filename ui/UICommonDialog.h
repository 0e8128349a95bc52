/*
 * Pairs a record of texts and callbacks with the form that shows it. The opener builds the record
 * with Create and passes the raw pointer; once OnOpen accepts it, the form is responsible for
 * returning it to the pool. Both button handlers share one private path, which picks the callback
 * by a flag.
 */
#pragma once
// A confirm/cancel dialog. Its data is a pooled CommonDialogData given as the user data; the cancel
// button shows only when there is a cancel event.
#include <any>
#include <functional>
#include <string>

#include "framework/ReferencePool.h"
#include "ui/UGuiForm.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace RKGame {

class CommonDialogData : public gf::IReference {
public:
    static CommonDialogData* Create(std::string context, std::string confirm, std::function<void()> confirmEvent,
                                    std::string cancel, std::function<void()> cancelEvent);
    void Clear() override;

    const std::string& Context() const { return m_Context; }
    const std::string& Confirm() const { return m_Confirm; }
    const std::string& Cancel() const { return m_Cancel; }
    // The getters return references into the pooled record, so they must not be kept past its
    // release; copy the function if it has to outlive that.
    const std::function<void()>& ConfirmEvent() const { return m_ConfirmEvent; }
    const std::function<void()>& CancelEvent() const { return m_CancelEvent; }

private:
    std::string m_Context;
    std::string m_Confirm;
    std::string m_Cancel;
    std::function<void()> m_ConfirmEvent;
    std::function<void()> m_CancelEvent;
};

class UICommonDialog : public UGuiForm {
    ENG_TYPE(UICommonDialog, UGuiForm)

public:
    static void Reflect(eng::Reflector<UICommonDialog>& r);

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnDestroy() override;
    void OnConfirm();
    void OnCancel();

    // Null until a valid record is opened and again after it is released; the caller borrows the
    // pointer and must not release it.
    CommonDialogData* DialogData() const { return m_DialogData; }

private:
    void Answer(bool confirm);
    void ReleaseData();

    eng::Ref<eng::Text> m_ContextText;
    eng::Ref<eng::Text> m_ConfirmText;
    eng::Ref<eng::Text> m_CancelText;
    eng::Ref<eng::GameObject> m_ConfirmGo;
    eng::Ref<eng::GameObject> m_CancelGo;
    CommonDialogData* m_DialogData = nullptr;
};

}  // namespace RKGame
