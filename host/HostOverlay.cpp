/*
 * Turns the current ad, toast, immediate-mode labels and loading indicator into coloured quads at
 * the end of a UiLayer. BuildHostOverlay reads that state afresh at each call and leaves the
 * geometry to AddBox and AddText, which append one command each with its vertices and indices. The
 * order of the calls is the stacking order, so a box has to be added before the text that stands
 * on it. PressOnAd tests against the same rectangle functions the drawing uses, which keeps the
 * picture and the touch areas in step. Positions are pixels with y growing upwards.
 */
#include "host/HostOverlay.h"

#include <algorithm>
#include <cmath>

#include "android/HostActivity.h"
#include "engine/ui/ImmediateGui.h"
#include "android/KelboAds.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "host/GlyphAtlas.h"

namespace host {

namespace {
// Clamping comes first because a value past 1 would wrap in the cast; 0.5 becomes 127.5 and rounds
// to 128.
uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

void AddBox(UiLayer& layer, const eng::Rect& r, eng::Color c) {
    // The reference has to stay valid until indexCount is set below, so no other command may be
    // started on this layer in between.
    UiCommand& cmd = layer.Command(nullptr, false, false, false, eng::Rect());
    const uint32_t base = uint32_t(layer.vertices.size());
    const float xs[4] = {r.xMin(), r.xMax(), r.xMax(), r.xMin()}, ys[4] = {r.yMin(), r.yMin(), r.yMax(), r.yMax()};
    for (int i = 0; i < 4; ++i)
        layer.vertices.push_back({xs[i], ys[i], 0, 0.5f, 0.5f, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
    // Two triangles share the diagonal from corner 0 to corner 2. With 8 vertices already in the
    // layer, base is 8 and the indices are 8, 9, 10, 10, 11, 8.
    for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) layer.indices.push_back(base + i);
    cmd.indexCount = uint32_t(layer.indices.size()) - cmd.firstIndex;
}

// Works in two passes: the first collects glyphs and pen positions, the second emits quads, since
// the left edge is known only once the whole advance is. Without a font library or with empty text
// it returns 0 and adds nothing.
float AddText(UiLayer& layer, GlyphAtlas& atlas, std::string_view utf8, eng::Vector2 centre, int pixelSize,
              eng::Color c) {
    auto* fonts = eng::FontLibrary::Current();
    if (!fonts || utf8.empty()) return 0;
    const auto font = eng::Font::Default();
    struct Placed {
        AtlasGlyph glyph;
        float pen;
    };
    std::vector<Placed> placed;
    float pen = 0;
    for (char32_t ch : eng::DecodeUtf8(utf8)) {
        // The layout has a single baseline, so a line break is shown as a space.
        if (ch == U'\n') ch = U' ';
        eng::GlyphMetrics gm = fonts->Glyph(*font, ch, pixelSize, eng::FontStyle::Normal);
        // A character without a face gets a default glyph but still moves the pen by its advance.
        placed.push_back({gm.face ? atlas.Get(*gm.face, ch, pixelSize, false) : AtlasGlyph{}, pen});
        pen += gm.advance;
    }
    // Rounded so that the text starts on a whole pixel: centre 100 and width 45 give 77.5, hence
    // 78.
    const float left = std::round(centre.x - pen * 0.5f);
    // Centres the span between ascent and descent. With an ascent of 30 and a descent of -8, a
    // centre at 100 puts the baseline at 89, and the line reaches from 81 to 119.
    const float baseline =
        std::round(centre.y - fonts->Ascent(*font, pixelSize) * 0.5f - fonts->Descent(*font, pixelSize) * 0.5f);
    UiCommand& cmd = layer.Command(nullptr, true, false, false, eng::Rect());
    for (const Placed& p : placed) {
        if (p.glyph.width <= 0) continue;
        const float x0 = left + p.pen + float(p.glyph.left), x1 = x0 + float(p.glyph.width);
        // The glyph's top is measured upwards from the baseline, so the lower edge y0 is found by
        // subtracting the height; it goes with v0.
        const float y1 = baseline + float(p.glyph.top), y0 = y1 - float(p.glyph.height);
        const uint32_t base = uint32_t(layer.vertices.size());
        layer.vertices.push_back({x0, y0, 0, p.glyph.u0, p.glyph.v0, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
        layer.vertices.push_back({x1, y0, 0, p.glyph.u1, p.glyph.v0, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
        layer.vertices.push_back({x1, y1, 0, p.glyph.u1, p.glyph.v1, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
        layer.vertices.push_back({x0, y1, 0, p.glyph.u0, p.glyph.v1, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
        for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) layer.indices.push_back(base + i);
    }
    cmd.indexCount = uint32_t(layer.indices.size()) - cmd.firstIndex;
    // Text of blanks alone leaves no quads, so its command is taken back while the width is still
    // returned. cmd must not be used after this.
    if (cmd.indexCount == 0) layer.commands.pop_back();
    return pen;
}

namespace {

const char* KindName(eng::java::AdShowKind k) {
    switch (k) {
        case eng::java::AdShowKind::Incentive: return "Rewarded video";
        case eng::java::AdShowKind::Popup: return "Interstitial";
        case eng::java::AdShowKind::NativePopup: return "Sponsored";
        case eng::java::AdShowKind::NativeView: return "Sponsored";
        case eng::java::AdShowKind::Banner: return "Banner";
        case eng::java::AdShowKind::Splash: return "Splash";
    }
    return "Ad";
}

// Decides both how an ad is drawn and which presses it takes. A kind added to the enum counts as
// full screen unless it is excluded here.
bool FullScreen(eng::java::AdShowKind k) {
    return k != eng::java::AdShowKind::Banner && k != eng::java::AdShowKind::NativeView;
}

// A strip along the bottom edge, 7 % of the height but at least 40 pixels: a height of 1000 gives
// about 70, a height of 500 gives 40.
eng::Rect BannerRect(int width, int height) { return {0, 0, float(width), std::max(40.0f, float(height) * 0.07f)}; }

}  // namespace

// Sits in the upper right corner; the factor 1.4 leaves a gap of 0.4 sides to both edges. At a
// width of 1000 the side is 90 and the gap 36.
eng::Rect AdCloseButton(int width, int height) {
    const float side = std::max(32.0f, float(width) * 0.09f);
    return {float(width) - side * 1.4f, float(height) - side * 1.4f, side, side};
}

bool PressOnAd(eng::Vector2 p, int width, int height) {
    auto show = eng::java::KelboAds::CurrentShow();
    if (!show) return false;
    if (!FullScreen(show->kind)) {
        // A press beside the banner is left to the game.
        if (!BannerRect(width, height).Contains(p)) return false;
        eng::java::KelboAds::ClickShow();
        return true;
    }
    if (AdCloseButton(width, height).Contains(p)) {
        // While the ad may not be closed yet, a press on the button is swallowed without counting
        // as a click.
        if (show->closable) eng::java::KelboAds::CloseShow();
    } else {
        eng::java::KelboAds::ClickShow();
    }
    return true;  // a full-screen ad takes every press
}

namespace {

// The game's immediate-mode labels of this frame, placed by their alignment in their rectangles.
void DrawGuiLabels(UiLayer& layer, GlyphAtlas& atlas, float screenHeight) {
    for (const eng::GUILabel& label : eng::GUI::FrameLabels()) {
        if (label.text.empty()) continue;
        const int size = std::max(1, label.style.fontSize);
        // Only the width is wanted from this first pass; its quads are dropped with the scratch
        // layer.
        UiLayer scratch;
        const float textW = AddText(scratch, atlas, label.text, {0, 0}, size, label.style.textColor);
        const eng::Rect& r = label.position;
        // The alignment counts row by row in threes: 5 gives column 2 and row 1, the right edge at
        // middle height.
        const int a = static_cast<int>(label.style.alignment);
        const int column = a % 3, row = a / 3;  // left, centre, right; upper, middle, lower
        // AddText centres its line, so edge alignment moves the centre inwards by half the text. A
        // right-aligned text 60 wide in a rectangle from 100 to 300 is centred at 270.
        const float x = column == 0   ? r.x + textW * 0.5f
                        : column == 1 ? r.x + r.width * 0.5f
                                      : r.x + r.width - textW * 0.5f;
        const float yTop = row == 0   ? r.y + size * 0.5f
                           : row == 1 ? r.y + r.height * 0.5f
                                      : r.y + r.height - size * 0.5f;
        // Label rectangles count y from the top of the screen, the layer from the bottom, hence
        // the flip.
        AddText(layer, atlas, label.text, {x, screenHeight - yTop}, size, label.style.textColor);
    }
}

}  // namespace

// The smaller of the two ratios sets the text size: 1080 x 1920 gives 40 pixels, 1200 x 600 gives
// 20, and it never falls below 12.
void BuildHostOverlay(UiLayer& layer, GlyphAtlas& atlas, int width, int height) {
    // Sized by the narrower fit, so that a landscape window keeps the texts inside their boxes.
    const int textSize = std::max(12, int(std::min(float(width) / 1080.0f, float(height) / 1200.0f) * 40.0f));
    const float w = float(width), h = float(height);
    if (auto show = eng::java::KelboAds::CurrentShow()) {
        const std::string unit =
            std::string(KindName(show->kind)).append(" ad, unit ").append(std::to_string(show->unit));
        if (FullScreen(show->kind)) {
            AddBox(layer, {0, 0, w, h}, {0.06f, 0.07f, 0.1f, 0.97f});
            AddBox(layer, {w * 0.1f, h * 0.35f, w * 0.8f, h * 0.3f}, {0.2f, 0.45f, 0.85f, 1});
            AddText(layer, atlas, "AD", {w * 0.5f, h * 0.53f}, textSize * 4, eng::Color::white());
            AddText(layer, atlas, unit, {w * 0.5f, h * 0.42f}, textSize, eng::Color::white());
            const eng::Rect close = AdCloseButton(width, height);
            if (show->closable) {
                AddBox(layer, close, {0.9f, 0.9f, 0.9f, 1});
                AddText(layer, atlas, "X", close.center(), int(close.height * 0.6f), {0.1f, 0.1f, 0.1f, 1});
            } else {
                // Rounded up, so 4.2 seconds left shows 5, and 0 appears only when no time
                // remains.
                const int left = int(std::ceil(std::max(0.0, show->remaining)));
                AddBox(layer, close, {0.25f, 0.25f, 0.25f, 1});
                AddText(layer, atlas, std::to_string(left), close.center(), int(close.height * 0.5f),
                        eng::Color::white());
            }
        } else {
            const eng::Rect bar = BannerRect(width, height);
            AddBox(layer, bar, {0.95f, 0.95f, 0.95f, 1});
            AddText(layer, atlas, unit, bar.center(), std::max(10, int(bar.height * 0.4f)), {0.2f, 0.2f, 0.2f, 1});
        }
    }
    if (auto toast = eng::java::HostActivity::VisibleToast()) {
        // Measure first on a scratch layer, then draw the box under the text.
        UiLayer scratch;
        const float textW = AddText(scratch, atlas, *toast, {0, 0}, textSize, eng::Color::white());
        // Leaves one text size of padding on either side, up to 90 % of the screen's width.
        const float boxW = std::min(w * 0.9f, textW + float(textSize) * 2);
        const float boxH = float(textSize) * 2.2f;
        const eng::Vector2 centre{w * 0.5f, h * 0.14f};
        AddBox(layer, eng::Rect(centre.x - boxW * 0.5f, centre.y - boxH * 0.5f, boxW, boxH), {0.1f, 0.1f, 0.1f, 0.85f});
        AddText(layer, atlas, *toast, centre, textSize, eng::Color::white());
    }
    DrawGuiLabels(layer, atlas, h);
    if (eng::java::HostActivity::LoadingShown()) {
        // Added last, so that the veil also dims the ad, the toast and the labels.
        AddBox(layer, eng::Rect(0, 0, w, h), {0, 0, 0, 0.35f});
        AddText(layer, atlas, "...", {w * 0.5f, h * 0.5f}, textSize * 2, eng::Color::white());
    }
}

Shake VibrationShake(const std::optional<eng::java::VibrationRecord>& pulse,
                     std::chrono::steady_clock::time_point now) {
    if (!pulse || pulse->milliseconds <= 0) return {};
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - pulse->at).count();
    // A pulse of 400 ms stops shaking at 250, one of 100 ms at 100. A negative time, with `now`
    // before the pulse, gives no shake.
    if (elapsed < 0 || elapsed >= std::min<int64_t>(pulse->milliseconds, 250)) return {};
    // Integer division makes steps of 40: amplitude 100 gives a reach of 5, and 255 gives the
    // greatest, 9.
    const int reach = std::clamp(3 + pulse->amplitude / 40, 3, 9);
    const int side = (elapsed / 25) % 2 == 0 ? 1 : -1;  // a swing every 25 ms
    // The vertical part is half the reach, rounded down, and opposes the horizontal one: a reach
    // of 5 swings between (5, -2) and (-5, 2).
    return {side * reach, -side * (reach / 2)};
}

}  // namespace host
