#pragma once
// The ad loading form (10014): a spinner turning once every 5 s until the form closes, at the latest
// after the seconds given as its user data (a float; none means no time-out).
#include <any>

#include "engine/Player.h"
#include "engine/Routine.h"
#include "tween/Tween.h"
#include "ui/BaseDialog.h"

namespace eng {
class GameObject;
}

namespace RKGame {

class LoadingUI : public UGuiForm {
    ENG_TYPE(LoadingUI, UGuiForm)

public:
    static constexpr float TurnTime = 5.0f;  ///< seconds per turn
    static constexpr float NoTimeout = 3.4028235e38f;

    static void Reflect(eng::Reflector<LoadingUI>& r);

    /// Closes the open loading form after `delay` seconds of real time; nothing when none is open.
    static void DelayClose(float delay);

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    float During() const { return during; }
    bool IsDelayClosing() const { return mCloseCorout.IsRunning(); }
    eng::GameObject* Spinner() const { return loading.get(); }

private:
    void RequestDelayClose(float delay);
    eng::Routine DelayCloseCo(float delay);

    eng::Ref<eng::GameObject> loading;  ///< the spinner
    float during = NoTimeout;
    eng::TimerHandle timer;
    eng::RoutineHandle mCloseCorout;
    tween::Tween m_Spin;
};

/// The same endless spinner on a dialog with no form id of its own; it starts turning when the
/// object starts.
class LoadingSpinnerDialog : public BaseDialog {
    ENG_TYPE(LoadingSpinnerDialog, BaseDialog)

public:
    static void Reflect(eng::Reflector<LoadingSpinnerDialog>& r);
    void Start() override;

private:
    eng::Ref<eng::GameObject> loading;  ///< the spinner
};

/// Starts the endless turn of a spinner: -360 degrees about z in world axes every 5 s, linear.
tween::Tween SpinForever(eng::GameObject* spinner);

}  // namespace RKGame
