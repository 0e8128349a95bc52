/*
 * Turns touch events into a drag vector for the boss and passes the same drag to the joystick
 * visuals. Init must run first, since it registers the listener and reads the canvas scale. A
 * press stores the start point, moves are measured from it, and release sends a zero velocity.
 */
#include "world/actors/Joystick.h"

#include <cmath>

#include "world/actors/Boss.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "framework/UIComponent.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "world/GameManager.h"

namespace RKGame {

void Joystick::Init() {
    if (EasyInput* input = EasyInput::Instance()) input->Register(this);
    canvasScaleFactor = 1;
    if (gf::UIComponent* ui = GameEntry::UI())
        if (ui->MainCanvasCount() > 0)
            if (eng::Canvas* canvas = ui->MainCanvas(0)) canvasScaleFactor = canvas->scaleFactor();
    // Written as a negated comparison so that NaN is caught as well as zero and negative values.
    if (!(canvasScaleFactor > 0) || !std::isfinite(canvasScaleFactor)) {
        GameLog("Joystick").Error("canvas scale factor is not positive; using 1");
        canvasScaleFactor = 1;
    }
    mouseDown = false;
}

bool Joystick::CanOperate() const {
    if (!joystickUI) return false;
    GameManager* level = GameManager::Instance();
    return level && level->gameState() == GameState::Playing;
}

void Joystick::OnMouseDown(eng::Vector2 position) {
    if (!CanOperate()) return;
    mouseDown = true;
    startMousePos = position;
    joystickUI->Show(position);
}

void Joystick::OnMouseMove(eng::Vector2 position) {
    if (!CanOperate() || !mouseDown) return;
    eng::Vector2 delta(position.x - startMousePos.x, position.y - startMousePos.y);
    // The visuals get the raw pixel delta and convert it themselves, while the boss gets canvas
    // units: 30 pixels at scale 2 become 15.
    joystickUI->Move(delta);
    const float scale = canvasScaleFactor > 0 ? canvasScaleFactor : 1.0f;
    SetBossVelocity(eng::Vector2(delta.x / scale, delta.y / scale));
}

void Joystick::OnMouseUp() {
    if (!CanOperate() || !mouseDown) return;
    StopBossMoving();
}

// Does not ask CanOperate, so it also works when the game is not in the Playing state or the
// visuals are gone.
void Joystick::StopBossMoving() {
    mouseDown = false;
    if (JoystickUI* ui = joystickUI.get()) ui->Hide();
    SetBossVelocity(eng::Vector2(0, 0));
}

void Joystick::SetBossVelocity(eng::Vector2 v) {
    GameManager* level = GameManager::Instance();
    if (!level) return;
    // Without a boss (between skins) there is nothing to steer.
    if (Boss* boss = level->m_boss.get()) boss->SetVelocity(v);
}

void Joystick::OnDestroy() {
    if (EasyInput* input = EasyInput::Instance()) input->UnRegister(this);
    MonoSingleton<Joystick>::OnDestroy();
}

}  // namespace RKGame
