#pragma once
// The back-door form (10996): five taps within a series of 1500 s open it, and it closes itself one
// second later. Which control taps it is left to a form asset; none does.
#include <any>
#include <cstdint>

#include "engine/Player.h"
#include "ui/UGuiForm.h"

namespace RKGame {

class PomtrixBackDoorUI : public UGuiForm {
    ENG_TYPE(PomtrixBackDoorUI, UGuiForm)
public:
    static constexpr float OpenSeconds = 1.0f;

    static void Reflect(eng::Reflector<PomtrixBackDoorUI>& r);
    /// One tap of the series.
    static void OnQuickClick();

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    static inline int clickTimes = 5;
    static inline int64_t during = 1500;  ///< seconds, as the time source counts them
    static inline int64_t beginClickstamp = 0;
    static inline int currentTimes = 0;

private:
    void Tap() { OnQuickClick(); }  ///< what a control of the asset binds as "OnQuickClick"

    eng::TimerHandle closeTimer;
};

}  // namespace RKGame
