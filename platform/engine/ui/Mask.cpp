/*
 * Decides which pointer positions the two mask components let through, and computes the rectangle
 * RectMask2D clips to. A mask that is disabled or has no RectTransform refuses nothing.
 */
#include "engine/EngineTypes.h"
#include "engine/ui/Mask.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void RegisterMaskTypes() {
    RegisterType<Mask>();
    RegisterType<RectMask2D>();
}

void Mask::Reflect(Reflector<Mask>& r) {
    r.Property<bool>("showMaskGraphic", &Mask::showMaskGraphic, &Mask::set_showMaskGraphic);
}

void Mask::set_showMaskGraphic(bool v) {
    if (v == showMaskGraphic_) return;
    showMaskGraphic_ = v;
    if (Graphic* g = graphic()) g->SetMaterialDirty();
}

Graphic* Mask::graphic() const { return gameObject() ? GetComponent<Graphic>() : nullptr; }

bool Mask::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const {
    if (!MaskEnabled()) return true;
    auto* rt = ComponentCast<RectTransform>(transform());
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint, eventCamera);
}

void RectMask2D::Reflect(Reflector<RectMask2D>& r) {
    r.Field("padding", &RectMask2D::padding).Field("softness", &RectMask2D::softness);
}

Rect RectMask2D::canvasRect() const {
    auto* rt = ComponentCast<RectTransform>(transform());
    if (!rt) return {};
    const Rect r = rt->rect();
    // Positive padding moves a side inwards and negative padding moves it outwards: x from -50 to
    // 50 with padding.x 10 and padding.z 20 gives -40 to 30.
    return Rect::MinMax(r.xMin() + padding.x, r.yMin() + padding.y, r.xMax() - padding.z, r.yMax() - padding.w);
}

bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const {
    if (!isActiveAndEnabled()) return true;
    auto* rt = ComponentCast<RectTransform>(transform());
    if (!rt) return true;
    Vector2 local;
    // With no local point to test, for example when the rectangle is seen edge-on, the hit is
    // refused.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, eventCamera, local)) return false;
    const Rect clip = canvasRect();
    return local.x >= clip.xMin() && local.x <= clip.xMax() && local.y >= clip.yMin() && local.y <= clip.yMax();
}

}  // namespace eng
