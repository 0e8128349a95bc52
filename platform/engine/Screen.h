#pragma once
// The device screen in pixels (origin bottom-left). The host or a test sets it; the safe area may be
// unavailable (NaN) for the first frames, as on some phones.
#include "engine/Math.h"

namespace eng {

enum class ScreenOrientation { Portrait, LandscapeLeft };

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    /// NaN in every field while unavailable.
    static Rect safeArea();
    static ScreenOrientation orientation();

    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    /// A safe area in pixels; by default the whole screen.
    static void SetSafeArea(Rect area);
    /// The safe area reads as NaN for the next `frames` frames.
    static void SetSafeAreaUnavailableFrames(int frames);
};

}  // namespace eng
