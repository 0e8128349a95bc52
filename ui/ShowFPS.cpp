/*
 * Update counts frames and turns them into a rate after each stretch of real time; LateUpdate
 * draws the latest rate, which stays 0 until the first stretch ends.
 */
#include "ui/ShowFPS.h"

#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/ui/ImmediateGui.h"

namespace RKGame {

void ShowFPS::Reflect(eng::Reflector<ShowFPS>& r) {
    r.Field("isShowUDPDelay", &ShowFPS::isShowUDPDelay).Field("udpDelayText", &ShowFPS::udpDelayText);
}

void ShowFPS::Start() { lastFrame = eng::Time::realtimeSinceStartup(); }

void ShowFPS::Update() {
    ++mFramer;
    const float now = eng::Time::realtimeSinceStartup();
    if (now - lastFrame > FrameInternal) {
        // Divides by the time really passed, as the last frame overshoots the interval: 16 frames
        // in 0.53 s show as 30.
        fps = float(mFramer) / (now - lastFrame);
        mFramer = 0;
        lastFrame = now;
    }
}

void ShowFPS::LateUpdate() { OnGUI(); }

std::string ShowFPS::FpsText() const { return "FPS:" + std::to_string(static_cast<int>(fps)); }

void ShowFPS::OnGUI() {
    const eng::GUIStyle style{24, eng::TextAnchor::UpperRight, eng::Color{1, 1, 1, 1}};
    const float width = float(eng::Screen::width());
    // Right-aligned text ends 10 units from the screen edge.
    eng::GUI::Label(eng::Rect(width - 160, 30, 150, 100), FpsText(), style);
    if (isShowUDPDelay) eng::GUI::Label(eng::Rect(width - 1000, 50, 1000, 100), udpDelayText, style);
}

}  // namespace RKGame
