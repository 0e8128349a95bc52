/*
 * Measures the canvas once and serves sizes, ratios, conversions and the safe area from the cached
 * result. Awake publishes the static instance and caches the sibling components; Start waits for
 * the end of the frame, then InitInfo reads the size and starts the safe-area poll. Until then the
 * cached size is zero, so pixel conversions fall back to the screen's size. InitSafeArea scales by
 * the cached canvas, so it gives a useful result after InitInfo has run.
 */
#include "ui/UIRoot.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {

eng::Ref<UIRoot> s_instance;

// NaN in x or width marks a safe area that the platform has not supplied yet.
bool Unavailable(const eng::Rect& r) { return std::isnan(r.x) || std::isnan(r.width); }

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", double(v));
    return buf;
}

/// Long side over short side; 1 for a degenerate size.
float LongOverShort(float w, float h) {
    // The negated tests catch NaN as well as zero and negative sides. 1080 x 1920 and 1920 x 1080
    // both come out as about 1.78.
    if (!(w > 0) || !(h > 0)) return 1.0f;
    float r = h / w;
    return r >= 1.0f ? r : 1.0f / r;
}

}  // namespace

UIRoot* UIRoot::Instance() { return s_instance.get(); }

eng::Canvas* UIRoot::Canvas() const { return mCanvas.get(); }
eng::CanvasScaler* UIRoot::CanvasScaler() const { return mCanvasScaler.get(); }
eng::RectTransform* UIRoot::RectTransform() const { return mRectTransform.get(); }

eng::Vector2 UIRoot::CanvasStandardResolution() const {
    if (auto* s = mCanvasScaler.get()) return s->referenceResolution;
    return {STD_UI_WIDTH, FALLBACK_UI_HEIGHT};
}

float UIRoot::ReferenceHeight() const {
    float h = CanvasStandardResolution().y;
    // The upper bound is exclusive because UIHeightLerpRate divides by MAX_UI_HEIGHT minus this
    // value.
    return (h > 0 && h < MAX_UI_HEIGHT) ? h : FALLBACK_UI_HEIGHT;
}

// On a 1920 x 1080 canvas with a reference height of 1920, the width asks for 1.78 but the height
// allows 0.5625, so 0.5625 wins.
float UIRoot::UIPageScale() const { return std::min(UISpecialScale(), mCanvasSize.y / ReferenceHeight()); }

float UIRoot::UIHeightLerpRate() const {
    float ref = ReferenceHeight();
    // With a reference of 1920, a canvas height of 2160 gives 240 / 480 = 0.5.
    return (mCanvasSize.y - ref) / (MAX_UI_HEIGHT - ref);
}

eng::Vector2 UIRoot::UsableScreenSize() const {
    // At least one pixel per side keeps the conversions from dividing by zero.
    return {float(std::max(eng::Screen::width(), 1)), float(std::max(eng::Screen::height(), 1))};
}

eng::Vector2 UIRoot::UsableCanvasSize() const {
    eng::Vector2 screen = UsableScreenSize();
    return {mCanvasSize.x > 0 ? mCanvasSize.x : screen.x, mCanvasSize.y > 0 ? mCanvasSize.y : screen.y};
}

eng::Vector2 UIRoot::UIPosToScreenPos(eng::Vector2 uiPos) const {
    eng::Vector2 c = UsableCanvasSize(), s = UsableScreenSize();
    // Moves the origin from centre to corner, normalises, then scales to pixels. With a 1080-wide
    // canvas on a 540-pixel screen, x = 270 gives (270 + 540) / 1080 * 540 = 405.
    return {(uiPos.x + c.x * 0.5f) / c.x * s.x, (uiPos.y + c.y * 0.5f) / c.y * s.y};
}

eng::Vector2 UIRoot::ScreenPosToUIPos(eng::Vector2 screenPos) const {
    eng::Vector2 c = UsableCanvasSize(), s = UsableScreenSize();
    return {screenPos.x / s.x * c.x - c.x * 0.5f, screenPos.y / s.y * c.y - c.y * 0.5f};
}

// The width ratio alone is used, which fits a canvas scaled equally on both axes.
float UIRoot::UISizeToScreenSize(float sz) const { return UsableScreenSize().x / UsableCanvasSize().x * sz; }

void UIRoot::Awake() {
    s_instance = this;
    mRectTransform = dynamic_cast<eng::RectTransform*>(transform());
    mCanvas = GetComponent<eng::Canvas>();
    mCanvasScaler = GetComponent<eng::CanvasScaler>();
    float refH = CanvasStandardResolution().y;
    if (!(refH > 0 && refH < MAX_UI_HEIGHT))
        GameLog("UIRoot").Error("reference height {0} is out of range, using {1}", Num(refH), Num(FALLBACK_UI_HEIGHT));
}

void UIRoot::OnDestroy() {
    // A newer root may already hold the slot, and an unconditional reset would drop it.
    if (s_instance.get() == this) s_instance.reset();
}

void UIRoot::Start() { StartCoroutine(InitRoutine()); }

eng::Routine UIRoot::InitRoutine() {
    co_await eng::WaitEndOfFrame();
    InitInfo();
}

void UIRoot::InitInfo() {
    eng::Vector2 size;
    if (auto* rt = mRectTransform.get()) size = rt->sizeDelta();
    mCanvasSize = size;
    mCanvasRect = eng::Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
    mCanvasRatio = LongOverShort(size.x, size.y);
    eng::Vector2 ref = CanvasStandardResolution();
    mStandardCanvasRatio = LongOverShort(ref.x, ref.y);
    mInitialized = true;
    StartCoroutine(CheckSafeArea());
}

eng::Routine UIRoot::CheckSafeArea() {
    // The whole canvas counts as safe while the poll waits, up to ten frames.
    mCanvasSafeArea = mCanvasRect;
    for (int i = 0; i < 10; ++i) {
        if (Unavailable(eng::Screen::safeArea())) {
            co_await eng::WaitForFrame();
            continue;
        }
        InitSafeArea();
        break;
    }
    // The loop also ends here after success, hence the fresh test. On failure the whole canvas
    // stays in force.
    if (Unavailable(eng::Screen::safeArea())) GameLog().Error("UIRoot InitSafeArea Failed!");
}

void UIRoot::InitSafeArea() {
    eng::Rect s = eng::Screen::safeArea();
    int sw = eng::Screen::width(), sh = eng::Screen::height();
    if (Unavailable(s) || sw <= 0 || sh <= 0) {
        mCanvasSafeArea = mCanvasRect;
        return;
    }
    const float w = mCanvasSize.x, h = mCanvasSize.y;
    // Edges become fractions of the screen and are then applied to the canvas. On a
    // 2400-pixel-high screen with yMax 2280, the fraction 0.95 of a 1920 canvas is 1824, which
    // lies at y = 864 from the centre, so the top distance is 960 - 864 = 96.
    float minX = s.xMin() / float(sw), minY = s.yMin() / float(sh);
    float maxX = s.xMax() / float(sw), maxY = s.yMax() / float(sh);
    mCanvasSafeArea = eng::Rect::MinMax(mCanvasRect.xMin() + minX * w, mCanvasRect.yMin() + minY * h,
                                        mCanvasRect.xMin() + maxX * w, mCanvasRect.yMin() + maxY * h);
}

void UIRoot::DebugUIInfo(std::string_view title) const {
    auto pair = [](float a, float b) {
        std::string text("(");
        text.append(Num(a)).append(", ").append(Num(b)).append(")");
        return text;
    };
    auto rect = [&](const eng::Rect& r) { return pair(r.x, r.y) + ", " + pair(r.width, r.height); };
    eng::Rect safe = eng::Screen::safeArea();
    eng::Vector2 ref = CanvasStandardResolution();
    std::string line(title);
    line.append(": ");
    line.append("Screen Size: ").append(pair(float(eng::Screen::width()), float(eng::Screen::height())));
    line.append("Screen.safeArea: ").append(rect(safe));
    line.append("CanvasSize Size: ").append(pair(mCanvasSize.x, mCanvasSize.y));
    line.append("CanvasStandardResolution Size: ").append(pair(ref.x, ref.y));
    line.append("UIRect: ").append(rect(mCanvasRect));
    line.append("CanvasSafeArea: ").append(rect(mCanvasSafeArea));
    line.append("CanvasSafeAreaTopDist: (").append(Num(CanvasSafeAreaTopDist())).append(")");
    GameLog().Info(line);
}

}  // namespace RKGame
