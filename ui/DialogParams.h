/*
 * Plain data describing a dialog: its texts, mode, pause flag and one callback for each of three
 * buttons.
 */
#pragma once
// The parameters of a generic dialog box (UIExtension::OpenDialog).
#include <any>
#include <functional>
#include <string>

namespace RKGame {

struct DialogParams {
    int Mode = 0;
    std::string Title;
    std::string Message;
    bool PauseGame = false;
    std::string ConfirmText;
    // Empty by default; calling an empty std::function throws, so test it first.
    std::function<void(const std::any&)> OnClickConfirm;
    std::string CancelText;
    std::function<void(const std::any&)> OnClickCancel;
    std::string OtherText;
    std::function<void(const std::any&)> OnClickOther;
    std::string UserData;
};

}  // namespace RKGame
