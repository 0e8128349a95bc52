#pragma once
// The level success and failure forms (10005, 10006). Nothing in the game opens them; the lift
// takes the boss to the next floor without them.
#include "ui/UGuiForm.h"

namespace RKGame {

class SuccessDialog : public UGuiForm {
    ENG_TYPE(SuccessDialog, UGuiForm)

public:
    static void Reflect(eng::Reflector<SuccessDialog>& r);
    /// Raises the level by one (saved with the next floor build) and closes.
    void OnClickNext();
};

class FailDialog : public UGuiForm {
    ENG_TYPE(FailDialog, UGuiForm)

public:
    static void Reflect(eng::Reflector<FailDialog>& r);
    void OnClickRetry();
};

}  // namespace RKGame
