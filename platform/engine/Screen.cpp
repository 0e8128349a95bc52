/*
 * Holds the screen's values in ScreenState, a service of the current player, so getters and
 * setters alike read and write that player's copy.
 */
#include "engine/Screen.h"

#include <limits>
#include <optional>

#include "engine/Player.h"

namespace eng {
namespace {
struct ScreenState : PlayerService {
    int width = 1080, height = 2400;
    float dpi = 420.0f;
    std::optional<Rect> safeArea;
    int unavailableFrames = 0;
    int systemId = 0;
};

ScreenState& State() {
    Player& p = Player::Get();
    ScreenState& s = p.Service<ScreenState>();
    return s;
}
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }
ScreenOrientation Screen::orientation() {
    // A square screen counts as portrait because the comparison includes equality.
    return State().height >= State().width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

Rect Screen::safeArea() {
    ScreenState& s = State();
    if (s.unavailableFrames > 0) {
        float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, nan};
    }
    return s.safeArea.value_or(Rect(0, 0, float(s.width), float(s.height)));
}

void Screen::SetSize(int width, int height) {
    State().width = width;
    State().height = height;
}
void Screen::SetDpi(float dpi) { State().dpi = dpi; }
void Screen::SetSafeArea(Rect area) { State().safeArea = area; }

void Screen::SetSafeAreaUnavailableFrames(int frames) {
    Player& p = Player::Get();
    ScreenState& s = State();
    s.unavailableFrames = frames;
    // systemId 0 means the countdown is not registered yet, so repeated calls share one system and
    // just replace the count. It runs at the end of the frame: with frames = 2, set earlier in a
    // frame, the area is NaN for the rest of that frame and the next.
    if (s.systemId == 0)
        s.systemId = p.AddSystem(FramePhase::EndOfFrame, [&s] {
            if (s.unavailableFrames > 0) --s.unavailableFrames;
        });
}

}  // namespace eng
