#pragma once
// A dialog with a description, an ad button and a close button (form 10018); the shops open it to
// offer free diamonds for an ad. What the ad pays is the opener's action.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "ui/BaseDialog.h"

namespace eng {
class Text;
}

namespace RKGame {

struct AdDialogData {
    std::string description;
    std::string adText;
    std::function<void()> OnClickAd;     ///< may be empty
    std::function<void()> OnClickClose;  ///< may be empty

    static std::shared_ptr<AdDialogData> Create(std::string description, std::string adText,
                                                std::function<void()> onClickAd, std::function<void()> onClickClose);
};

class AdDialogUI : public BaseDialog {
    ENG_TYPE(AdDialogUI, BaseDialog)

public:
    static void Reflect(eng::Reflector<AdDialogUI>& r);

    /// Other user data keeps the record of the previous opening.
    void OnOpen(const std::any& userData) override;
    void OnClickAd();
    void OnClickClose();

    const std::shared_ptr<AdDialogData>& Data() const { return adDialogData; }

private:
    eng::Ref<eng::Text> desText;
    eng::Ref<eng::Text> adText;
    std::shared_ptr<AdDialogData> adDialogData;
};

}  // namespace RKGame
