#pragma once
// The main screen (form 10000), open over the factory floor for the whole game: coin and diamond
// counters, the vehicle and skin shop buttons, the double-revenue, store, settings and debug buttons.
// Which shop buttons show follows three setting flags; the first unlock of each grows it in.
#include <functional>

#include "engine/Object.h"
#include "ui/UGuiForm.h"
#include "world/FloorHud.h"

namespace eng {
class Button;
class Transform;
}  // namespace eng

namespace RKGame {

class DoubleRevenueButton;
class SkinButton;
class TransportButton;

class UIMainForm : public UGuiForm, public FloorHud {
    ENG_TYPE(UIMainForm, UGuiForm)

public:
    static constexpr int TransportGuideAssetId = 10504;
    static constexpr int SkinGuideAssetId = 10505;
    static constexpr float GrowTime = 0.5f;
    static constexpr float IntroHoldTime = 2.0f;

    static void Reflect(eng::Reflector<UIMainForm>& r);

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    /// Introduces the vehicle-shop button once it is unlocked.
    void ShowTransportGuide() override;
    /// Introduces the skin-shop button, then puts the game back into play.
    void ShowSkinGuide() override;
    void ShowDoubleRevenueButton() override;
    void RefreshTransportButtonState() override;
    void RefreshSkinButtonState();

    void OnIAPStoreBtn();
    void OnBtnSettting();
    void OnDebugSwitchChange(bool enable);

    eng::Ref<eng::Button> m_btnGM;
    eng::Ref<TransportButton> btnTransport;
    eng::Ref<SkinButton> btnSkin;
    eng::Ref<DoubleRevenueButton> doubleRevenueButton;

private:
    /// Grows the introduction picture in, holds it, flies it into the button, then grows the button.
    void Introduce(eng::Transform* button, int pictureAssetId, std::function<void()> onDone);

    int debugSwitchListener = 0;
};

/// Registers the main screen's, float form's and guide form's component types.
void RegisterHudTypes();
/// Kept for the start-up's call; the same as RegisterHudTypes.
void RegisterStartupFormTypes();

}  // namespace RKGame
