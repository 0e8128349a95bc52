#pragma once
// A yes/no dialog with an icon (form 10017), opened with a SelectionDialogData.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "ui/BaseDialog.h"

namespace eng {
class Image;
class Sprite;
class Text;
}  // namespace eng

namespace RKGame {

struct SelectionDialogData {
    std::string description;
    std::string yesText;
    std::string noText;
    std::shared_ptr<eng::Sprite> iconSprite;
    std::function<void()> OnClickYes;  ///< may be empty
    std::function<void()> OnClickNo;   ///< may be empty

    static std::shared_ptr<SelectionDialogData> Create(std::string description, std::string yes, std::string no,
                                                       std::shared_ptr<eng::Sprite> sprite,
                                                       std::function<void()> onClickYes,
                                                       std::function<void()> onClickNo);
};

class SelectionDialogUI : public BaseDialog {
    ENG_TYPE(SelectionDialogUI, BaseDialog)

public:
    static void Reflect(eng::Reflector<SelectionDialogUI>& r);

    /// Other user data keeps the data of the previous opening; with none ever given it closes.
    void OnOpen(const std::any& userData) override;
    void OnClickYes();
    void OnClickNo();

    const std::shared_ptr<SelectionDialogData>& Data() const { return selectionDialogData; }

private:
    void Answer(bool yes);

    eng::Ref<eng::Text> desText;
    eng::Ref<eng::Text> yesText;
    eng::Ref<eng::Text> noText;
    eng::Ref<eng::Image> iconImage;
    std::shared_ptr<SelectionDialogData> selectionDialogData;
};

}  // namespace RKGame
