#pragma once
// The personal-data request (form 10205), which composes a mail to customer service, and the
// clear-data panel (form 10203), which only shows its text.
#include <any>
#include <string>

#include "engine/Object.h"
#include "ui/BaseDialog.h"

namespace eng {
class Button;
class Transform;
}  // namespace eng

namespace RKGame {

class PnlDownPersonalInfo : public BaseDialog {
    ENG_TYPE(PnlDownPersonalInfo, BaseDialog)

public:
    static void Reflect(eng::Reflector<PnlDownPersonalInfo>& r);
    void OnInit(const std::any& userData) override;

    void OnBtnDownloadPersonalInfo();
    void OnBtnCancel();
    void OnBtnClose();
    static void SendMail(std::string_view address, std::string_view subject, std::string_view content);
    /// The feedback lines, then the channel code and the account's creation date ("yyyy-MM-dd").
    static std::string RequestBody();

private:
    eng::Ref<eng::Button> CloseButton, CancelButton, DownloadButton;
    eng::Ref<eng::Transform> transOffset;
};

class PnlClearUserData : public BaseDialog {
    ENG_TYPE(PnlClearUserData, BaseDialog)

public:
    static void Reflect(eng::Reflector<PnlClearUserData>& r);
    void OnInit(const std::any& userData) override;

    eng::Ref<eng::Button> btnClose;
};

}  // namespace RKGame
