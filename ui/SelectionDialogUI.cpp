/*
 * Shows a question with two answers and runs the callback of the chosen one. The caller packs
 * texts, icon and callbacks with SelectionDialogData::Create and passes the shared pointer as user
 * data; OnOpen keeps it and fills the widgets. Both click handlers go through Answer, which runs
 * the callback and closes the dialog.
 */
#include "ui/SelectionDialogUI.h"

#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

std::shared_ptr<SelectionDialogData> SelectionDialogData::Create(std::string description, std::string yes,
                                                                 std::string no, std::shared_ptr<eng::Sprite> sprite,
                                                                 std::function<void()> onClickYes,
                                                                 std::function<void()> onClickNo) {
    auto data = std::make_shared<SelectionDialogData>();
    data->description = std::move(description);
    data->yesText = std::move(yes);
    data->noText = std::move(no);
    data->iconSprite = std::move(sprite);
    data->OnClickYes = std::move(onClickYes);
    data->OnClickNo = std::move(onClickNo);
    return data;
}

void SelectionDialogUI::Reflect(eng::Reflector<SelectionDialogUI>& r) {
    r.Field("desText", &SelectionDialogUI::desText)
        .Field("yesText", &SelectionDialogUI::yesText)
        .Field("noText", &SelectionDialogUI::noText)
        .Field("iconImage", &SelectionDialogUI::iconImage)
        .Method("OnClickYes", &SelectionDialogUI::OnClickYes)
        .Method("OnClickNo", &SelectionDialogUI::OnClickNo);
}

void SelectionDialogUI::OnOpen(const std::any& userData) {
    BaseDialog::OnOpen(userData);
    // The cast needs exactly a shared_ptr<SelectionDialogData>. Another type or a null pointer
    // leaves the stored data unchanged.
    if (auto* data = std::any_cast<std::shared_ptr<SelectionDialogData>>(&userData); data && *data)
        selectionDialogData = *data;
    if (!selectionDialogData) {
        GameLog("SelectionDialogUI").Error("opened without a SelectionDialogData");
        // The qualified call goes straight to UGuiForm's Close, past any override. Returning here
        // matters, as the lines below read the data.
        UGuiForm::Close(true);
        return;
    }
    if (eng::Text* t = desText.get()) t->set_text(selectionDialogData->description);
    if (eng::Text* t = yesText.get()) t->set_text(selectionDialogData->yesText);
    if (eng::Text* t = noText.get()) t->set_text(selectionDialogData->noText);
    if (eng::Image* icon = iconImage.get()) icon->set_sprite(selectionDialogData->iconSprite);
}

void SelectionDialogUI::OnClickYes() { Answer(true); }

void SelectionDialogUI::OnClickNo() { Answer(false); }

void SelectionDialogUI::Answer(bool yes) {
    if (!Available() || IsClosing()) return;  // one answer per opening
    if (selectionDialogData) {
        // A copy, so the function outlives its data if the callback opens this dialog again and
        // OnOpen replaces selectionDialogData.
        std::function<void()> fn = yes ? selectionDialogData->OnClickYes : selectionDialogData->OnClickNo;
        // Runs before Close, so the callback still finds the dialog open.
        if (fn) fn();
    }
    Close();
}

}  // namespace RKGame
