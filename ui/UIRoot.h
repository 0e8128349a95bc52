#pragma once
// The root of the scene's interface: canvas size in canvas units (origin at the canvas centre, y up),
// the safe area in the same units, and conversions to and from screen pixels (origin bottom-left).
// The size is read once, at the end of the first frame after the root starts.
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace eng {
class Canvas;
class CanvasScaler;
class RectTransform;
}  // namespace eng

namespace RKGame {

class UIRoot : public eng::Component {
    ENG_TYPE(UIRoot, eng::Component)

public:
    static constexpr float STD_UI_WIDTH = 1080.0f;   ///< reference interface width
    static constexpr float MAX_UI_HEIGHT = 2400.0f;  ///< canvas height where the height lerp reaches 1
    /// Used when the scene's reference height is unusable (not in 0 < h < MAX_UI_HEIGHT).
    static constexpr float FALLBACK_UI_HEIGHT = 1920.0f;

    static UIRoot* Instance();

    eng::Canvas* Canvas() const;
    eng::CanvasScaler* CanvasScaler() const;
    eng::RectTransform* RectTransform() const;

    eng::Vector2 CanvasSize() const { return mCanvasSize; }
    eng::Rect UIRect() const { return mCanvasRect; }
    eng::Rect CanvasSafeArea() const { return mCanvasSafeArea; }
    float CanvasRatio() const { return mCanvasRatio; }
    float StandardCanvasRatio() const { return mStandardCanvasRatio; }
    /// The scaler's reference resolution; the standard 1080 x 1920 without a scaler.
    eng::Vector2 CanvasStandardResolution() const;
    /// Height of the unsafe band at the top, in canvas units.
    float CanvasSafeAreaTopDist() const { return mCanvasSize.y * 0.5f - mCanvasSafeArea.yMax(); }
    /// 0 at the reference height, 1 at MAX_UI_HEIGHT (beyond either end it extrapolates).
    float UIHeightLerpRate() const;
    float UISpecialScale() const { return mCanvasSize.x / STD_UI_WIDTH; }
    /// UISpecialScale, but no larger than the canvas height allows: a full-screen page scaled by the
    /// width alone would run off a landscape screen.
    float UIPageScale() const;
    /// The size has been read (the end of the first frame after start has passed).
    bool IsInitialized() const { return mInitialized; }

    eng::Vector2 UIPosToScreenPos(eng::Vector2 uiPos) const;
    eng::Vector2 ScreenPosToUIPos(eng::Vector2 screenPos) const;
    float UISizeToScreenSize(float sz) const;

    void ReInitSafeArea() { InitSafeArea(); }
    /// Pixel safe area to canvas units, now.
    void InitSafeArea();
    void DebugUIInfo(std::string_view title) const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    eng::Routine InitRoutine();
    eng::Routine CheckSafeArea();
    void InitInfo();
    /// The canvas size, each side replaced by the screen's when it is not known yet.
    eng::Vector2 UsableCanvasSize() const;
    eng::Vector2 UsableScreenSize() const;
    float ReferenceHeight() const;

    eng::Ref<eng::Canvas> mCanvas;
    eng::Ref<eng::CanvasScaler> mCanvasScaler;
    eng::Rect mCanvasRect;
    eng::Vector2 mCanvasSize;
    float mCanvasRatio = 1;
    float mStandardCanvasRatio = 1;
    eng::Rect mCanvasSafeArea;
    eng::Ref<eng::RectTransform> mRectTransform;
    bool mInitialized = false;
};

}  // namespace RKGame
