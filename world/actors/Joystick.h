#pragma once
// The floating touch joystick that steers the boss: the ring appears where the finger lands and the
// boss walks along the drag from there, at full speed whatever its length.
#include "ui/EasyInput.h"
#include "world/actors/JoystickUI.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

class Joystick : public MonoSingleton<Joystick>, public InputListener {
    ENG_TYPE(Joystick, MonoSingleton<Joystick>)

public:
    bool ReceivesUpdates() const override { return false; }

    /// Set by the float form when it opens.
    eng::Ref<JoystickUI> joystickUI;
    eng::Vector2 startMousePos;
    float canvasScaleFactor = 1;

    /// Registers with the touch input and reads the canvas scale factor.
    void Init();
    /// The visuals are known and the game is being played.
    bool CanOperate() const;

    void OnMouseDown(eng::Vector2 position) override;
    void OnMouseUp() override;
    void OnMouseClick() override {}
    void OnMouseMove(eng::Vector2 position) override;

    /// Releases the joystick whatever its state, hides its visuals and stops the boss.
    void StopBossMoving();
    bool IsPressed() const { return mouseDown; }

protected:
    void OnDestroy() override;

private:
    void SetBossVelocity(eng::Vector2 v);
    bool mouseDown = false;
};

}  // namespace RKGame
