#pragma once
// The main screen as the floor drives it: the level driver holds the open HUD as a form and asks it
// through this interface, which the HUD implements.
namespace RKGame {

class FloorHud {
public:
    virtual ~FloorHud() = default;

    /// Introduces the vehicle-shop button once it is unlocked.
    virtual void ShowTransportGuide() = 0;
    /// Introduces the skin-shop button, then puts the game back into play.
    virtual void ShowSkinGuide() = 0;
    virtual void ShowDoubleRevenueButton() = 0;
    virtual void RefreshTransportButtonState() = 0;
};

}  // namespace RKGame
