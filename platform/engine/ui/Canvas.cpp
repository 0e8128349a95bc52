/*
 * Places and scales root canvases to fill the screen or a camera's view, and answers which canvas,
 * camera and sorting order apply to a nested one. A canvas finds its root by climbing through
 * parentCanvas, and the root supplies the render mode, scale and camera. CanvasScaler works out a
 * scale from the root's pixel size, passes it to set_scaleFactor and then has UpdateRootRect write
 * the RectTransform. Enabled canvases are listed in UiSystem, and GraphicRaycaster passes pointer
 * positions on to RaycastGraphics.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneGraph.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRaycast.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void Canvas::Reflect(Reflector<Canvas>& r) {
    r.Field("renderMode", &Canvas::renderMode_)
        .Field("worldCamera", &Canvas::worldCamera_)
        .Field("planeDistance", &Canvas::planeDistance_)
        .Field("overrideSorting", &Canvas::overrideSorting_)
        .Field("sortingOrder", &Canvas::sortingOrder_)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit_);
}

// Finds the nearest enabled canvas above this object. The answer, null included, is kept until
// SceneGraph::shapeStamp changes, so repeated calls do not walk the tree.
Canvas* Canvas::parentCanvas() const {
    const uint64_t stamp = SceneGraph::shapeStamp();
    if (parentStamp_ == stamp) return parentKept_;
    parentKept_ = nullptr;
    for (GameObject* go = gameObject() ? gameObject()->parentObject() : nullptr; go && !parentKept_;
         go = go->parentObject())
        for (auto& c : go->components())
            if (auto* canvas = ComponentCast<Canvas>(c.get()); canvas && canvas->enabled()) {
                parentKept_ = canvas;
                break;
            }
    parentStamp_ = stamp;
    return parentKept_;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = c->parentCanvas()) c = p;
    return const_cast<Canvas*>(c);
}

RenderMode Canvas::renderMode() const { return rootCanvas()->renderMode_; }

// Climbs until a canvas overrides sorting or has no parent: a nested canvas with order 7 and no
// override under a root with order 3 gives 3.
int Canvas::sortingOrder() const {
    if (overrideSorting_) return sortingOrder_;
    Canvas* p = parentCanvas();
    return p ? p->sortingOrder() : sortingOrder_;
}

float Canvas::scaleFactor() const { return rootCanvas()->scaleFactor_; }

void Canvas::set_scaleFactor(float s) {
    // Written as a negation so that NaN is refused too.
    if (!(s > 0) || !std::isfinite(s)) {
        Debug::LogWarning("Canvas: scale factor " + std::to_string(s) + " ignored; it must be above zero");
        return;
    }
    if (s == scaleFactor_) return;
    scaleFactor_ = s;
    UpdateRootRect();
}

// Null means no camera: always for an overlay, and in camera mode when none is assigned. Only
// world space falls back to the main camera.
Camera* Canvas::eventCamera() const {
    Canvas* root = rootCanvas();
    switch (root->renderMode_) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera_.get();
        case RenderMode::WorldSpace: return root->worldCamera_ ? root->worldCamera_.get() : Camera::main();
    }
    return nullptr;
}

Rect Canvas::pixelRect() const {
    Canvas* root = rootCanvas();
    if (root->renderMode_ == RenderMode::ScreenSpaceCamera && root->worldCamera_)
        return root->worldCamera_->pixelRect();
    return {0, 0, float(Screen::width()), float(Screen::height())};
}

void Canvas::ForceUpdateCanvases() {
    if (Player::Current()) UiSystem::Get().Pass();
}

void Canvas::Awake() {
    // UpdateRootRect gives up without a RectTransform, so one is added before OnEnable calls it.
    if (!ComponentCast<RectTransform>(transform())) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    UiSystem::Get().canvases.push_back(this);
    UpdateRootRect();
}

void Canvas::OnDisable() {
    if (auto* ui = UiSystem::Find()) std::erase(ui->canvases, this);
}

// Sizes the root in canvas units and scales it back up to cover its target. A 1080 x 1920 overlay
// at scale factor 2 becomes 540 x 960 units, scaled by 2 and centred at (540, 960). Camera mode
// without a camera is laid out as an overlay; world-space and nested canvases keep their own
// transform.
void Canvas::UpdateRootRect() {
    if (renderMode_ == RenderMode::WorldSpace || !isRootCanvas()) return;
    auto* rt = ComponentCast<RectTransform>(transform());
    if (!rt) return;
    Camera* cam = renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera_.get() : nullptr;
    Rect px = cam ? cam->pixelRect() : Rect(0, 0, float(Screen::width()), float(Screen::height()));
    Vector2 size = px.size() / scaleFactor_;

    Vector3 position;
    Quaternion rotation;
    float unit = scaleFactor_;  // world units per canvas unit
    if (!cam) {
        Vector2 c = px.center();
        position = {c.x, c.y, 0};
    } else {
        float d = planeDistance_;
        position = cam->ViewportToWorldPoint({0.5f, 0.5f, d});
        rotation = cam->transform()->rotation();
        // The height of the camera's view at the plane distance. With an orthographic size of 5 it
        // is 10 world units, so a canvas 1000 units high gets 0.01 world units per canvas unit.
        float worldHeight =
            cam->orthographic ? 2 * cam->orthographicSize : 2 * d * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
        unit = size.y > 0 ? worldHeight / size.y : 1;
    }

    // With both anchors on one point, sizeDelta is the full size of the rect.
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({0, 0});
    rt->set_pivot({0.5f, 0.5f});
    rt->set_sizeDelta(size);
    Transform* parent = rt->parent();
    Vector3 scale{unit, unit, unit};
    if (parent) {
        Vector3 ps = parent->lossyScale();
        // Cancels the parent's scale, so a unit of 2 under a parent scaled by 4 gives a local
        // scale of 0.5. An axis the parent flattens to zero gets 0 instead of a division by zero.
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        scale = {div(unit, ps.x), div(unit, ps.y), div(unit, ps.z)};
    }
    if (rt->localScale() != scale) rt->set_localScale(scale);
    if (parent) {
        // The world rotation is worked out through the parent, so a small tolerance keeps rounding
        // from causing a write on every call.
        if (Quaternion::Angle(rt->rotation(), rotation) > 1e-3f) rt->set_rotation(rotation);
        if (rt->position() != position) rt->set_position(position);
    } else {
        if (rt->localRotation() != rotation) rt->set_localRotation(rotation);
        if (rt->anchoredPosition3D() != position) rt->set_anchoredPosition3D(position);
    }
}

// ---- CanvasScaler ----

void CanvasScaler::Reflect(Reflector<CanvasScaler>& r) {
    r.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI)
        .Field("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI);
}

float CanvasScaler::ScaleFor(Vector2 screen) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: return scaleFactor;
        case ScaleMode::ConstantPhysicalSize: {
            // The fallback applies when the screen reports no density; 192 dpi against a
            // defaultSpriteDPI of 96 gives a scale of 2.
            float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
            return defaultSpriteDPI > 0 ? dpi / defaultSpriteDPI : 1;
        }
        case ScaleMode::ScaleWithScreenSize: break;
    }
    Vector2 ref = referenceResolution;
    if (!(ref.x > 0 && ref.y > 0) || !(screen.x > 0 && screen.y > 0)) return 1;
    // For a 1000 x 500 reference on a 2000 x 2000 screen the ratios are 2 and 4. Expand takes 2,
    // so the canvas is at least the reference size on both axes; Shrink takes 4, so it is at most
    // that. A match of 0.5 gives about 2.83.
    float sx = screen.x / ref.x, sy = screen.y / ref.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blending the logs keeps a match of 0.5 fair: doubling the width or the height scales alike.
    float blended = Mathf::Lerp(std::log2(sx), std::log2(sy), matchWidthOrHeight);
    return std::exp2(blended);
}

void CanvasScaler::Handle() {
    auto* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas() || canvas->renderMode() == RenderMode::WorldSpace) return;
    canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    float s = ScaleFor(canvas->pixelRect().size());
    if (s > 0 && std::isfinite(s)) canvas->set_scaleFactor(s);
    // Needed even after set_scaleFactor, which returns early when the scale is unchanged although
    // the screen or camera may have changed.
    canvas->UpdateRootRect();
}

void CanvasScaler::OnEnable() { Handle(); }

void CanvasScaler::OnDisable() {
    // Undoes the scaler's effect by returning the canvas to one unit per pixel.
    if (auto* canvas = GetComponent<Canvas>()) canvas->set_scaleFactor(1);
}

// ---- GraphicRaycaster ----

void GraphicRaycaster::Reflect(Reflector<GraphicRaycaster>& r) {
    r.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
}

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    // Null stands both for a missing canvas and for a canvas without an event camera.
    return c ? c->eventCamera() : nullptr;
}

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) const {
    RaycastGraphics(data.position, this, results);
}

}  // namespace eng
