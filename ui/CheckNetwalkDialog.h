#pragma once
// The no-network form (10200). It opens from the configured player level while the device has no
// network; closing it checks again 0.1 s later, so it comes back until the device is online.
#include <any>

#include "engine/Player.h"
#include "ui/UGuiForm.h"

namespace eng {
class Button;
}

namespace RKGame {

class CheckNetwalkDialog : public UGuiForm {
    ENG_TYPE(CheckNetwalkDialog, UGuiForm)

public:
    static constexpr float RecheckDelay = 0.1f;

    static void Reflect(eng::Reflector<CheckNetwalkDialog>& r);

    /// Opens the form when the check applies: "Default.NetworkCheckLevel" (default 2, 0 is off)
    /// reached by the player's level and no network. Nothing while one is already open or loading.
    static void CheckNetwork();

    void OnInit(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

private:
    eng::Ref<eng::Button> btnTry;  ///< closes the form
    eng::TimerHandle m_Recheck;
};

}  // namespace RKGame
