#pragma once
// Canvases: the roots that UI is drawn and hit-tested from. A root canvas in a screen-space mode has
// its rectangle sized to the screen divided by its scale factor and placed so that screen pixels map
// onto it; the size follows the screen each frame (and on ForceUpdateCanvases).
#include <array>

#include "engine/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/NamedEnum.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class PointerEventData;
struct RaycastResult;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
inline constexpr std::array<const char*, 3> kRenderModeNames{"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
template <>
struct FieldCodec<RenderMode> : NamedEnumCodec<RenderMode, kRenderModeNames> {};

class Canvas : public Component {
    ENG_TYPE(Canvas, Component)
public:
    static void Reflect(Reflector<Canvas>& r);
    bool ReceivesUpdates() const override { return false; }

    /// The root canvas's mode: a nested canvas draws the way its root does.
    RenderMode renderMode() const;
    void set_renderMode(RenderMode m) { renderMode_ = m; }
    Camera* worldCamera() const { return worldCamera_.get(); }
    void set_worldCamera(Camera* c) { worldCamera_ = c; }
    /// ScreenSpaceCamera: how far in front of the camera the canvas stands.
    float planeDistance() const { return planeDistance_; }
    void set_planeDistance(float d) { planeDistance_ = d; }

    bool overrideSorting() const { return overrideSorting_; }
    void set_overrideSorting(bool v) { overrideSorting_ = v; }
    /// The order it draws in: its own for a root canvas or one that overrides sorting, else the parent
    /// canvas's order.
    int sortingOrder() const;
    void set_sortingOrder(int order) { sortingOrder_ = order; }

    /// Canvas units to pixels: the root's value (set by a CanvasScaler when it has one).
    float scaleFactor() const;
    void set_scaleFactor(float s);
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void set_referencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

    /// The nearest enabled canvas above this one's object, or null.
    Canvas* parentCanvas() const;
    /// The topmost enabled canvas at or above this one.
    Canvas* rootCanvas() const;
    bool isRootCanvas() const { return parentCanvas() == nullptr; }
    /// The camera that pointer positions are converted through: null for overlay canvases (and for
    /// camera canvases without a camera); the main camera for a world canvas without one.
    Camera* eventCamera() const;
    /// The part of the screen it covers, in pixels.
    Rect pixelRect() const;

    /// Resizes the root canvases to the screen and rebuilds the layouts that need it, now.
    static void ForceUpdateCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Places a root canvas's rectangle for its mode; nothing for nested or world canvases.
    void UpdateRootRect();

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100;
    bool overrideSorting_ = false;
    int sortingOrder_ = 0;
    float scaleFactor_ = 1;
    float referencePixelsPerUnit_ = 100;
    // The parent canvas changes only with the hierarchy's shape, and is asked many times a frame.
    mutable Canvas* parentKept_ = nullptr;
    mutable uint64_t parentStamp_ = 0;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
inline constexpr std::array<const char*, 3> kScaleModeNames{"ConstantPixelSize", "ScaleWithScreenSize",
                                                            "ConstantPhysicalSize"};
template <>
struct FieldCodec<ScaleMode> : NamedEnumCodec<ScaleMode, kScaleModeNames> {};
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
inline constexpr std::array<const char*, 3> kScreenMatchModeNames{"MatchWidthOrHeight", "Expand", "Shrink"};
template <>
struct FieldCodec<ScreenMatchMode> : NamedEnumCodec<ScreenMatchMode, kScreenMatchModeNames> {};

/// Sets its root canvas's scale factor from the screen size.
class CanvasScaler : public Component {
    ENG_TYPE(CanvasScaler, Component)
public:
    static void Reflect(Reflector<CanvasScaler>& r);
    bool ReceivesUpdates() const override { return false; }

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1;  ///< ConstantPixelSize
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 matches the width, 1 the height; between them the scales blend on a log scale.
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;
    float fallbackScreenDPI = 96, defaultSpriteDPI = 96;  ///< ConstantPhysicalSize

    /// The scale this scaler gives for a screen of the given pixels.
    float ScaleFor(Vector2 screen) const;
    /// Applies the scale to the canvas on this object and resizes it.
    void Handle();

    void OnEnable() override;
    void OnDisable() override;
};

/// Lets pointer events hit the graphics of the canvas on its object.
class GraphicRaycaster : public Component {
    ENG_TYPE(GraphicRaycaster, Component)
public:
    static void Reflect(Reflector<GraphicRaycaster>& r);
    bool ReceivesUpdates() const override { return false; }

    /// Graphics facing away from the viewer are not hit.
    bool ignoreReversedGraphics = true;

    Canvas* canvas() const;
    Camera* eventCamera() const;
    /// The hits of this raycaster's graphics at the pointer's position, topmost first (appended).
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) const;
};

}  // namespace eng
