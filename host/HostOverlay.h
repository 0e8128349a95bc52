#pragma once
// What the simulated Android side shows above the game: toasts, the loading indicator and, while
// one plays, a simulated ad. Built as interface triangles in screen pixels.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "android/HostActivity.h"

#include "host/DrawList.h"

namespace host {

class GlyphAtlas;

/// A filled rectangle (pixels, origin bottom-left).
void AddBox(UiLayer& layer, const eng::Rect& r, eng::Color color);
/// One line of text centred on `centre`, `pixelSize` high; returns its width in pixels.
float AddText(UiLayer& layer, GlyphAtlas& atlas, std::string_view utf8, eng::Vector2 centre, int pixelSize,
              eng::Color color);

/// The simulated ad on screen, if any, then toasts and the loading indicator of the host activity,
/// for a screen of that size.
void BuildHostOverlay(UiLayer& layer, GlyphAtlas& atlas, int width, int height);

/// What a press at `p` (screen pixels) does to the simulated ad on screen: closes it on its close
/// button once it may close, counts a click elsewhere on it. False when no ad is on screen there.
bool PressOnAd(eng::Vector2 p, int width, int height);
/// The close button's rectangle for a screen of that size.
eng::Rect AdCloseButton(int width, int height);

/// How far the game's picture is moved `now` by a vibration pulse: a short side-to-side shake, at
/// most 250 ms of the pulse, wider for a stronger amplitude; none once it is over.
struct Shake {
    int dx = 0, dy = 0;
    bool operator==(const Shake&) const = default;
};
Shake VibrationShake(const std::optional<eng::java::VibrationRecord>& pulse, std::chrono::steady_clock::time_point now);

}  // namespace host
