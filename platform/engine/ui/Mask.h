#pragma once
// Masks clip what lies below them to a rectangle. Nothing is drawn here: the host clips by these
// components, and pointer hits outside the rectangle are refused for every graphic below.
#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RaycastFilter.h"

namespace eng {

/// Clips children to its own graphic's shape (its rectangle, for hit tests).
class Mask : public Component, public ICanvasRaycastFilter {
    ENG_TYPE(Mask, Component)
public:
    static void Reflect(Reflector<Mask>& r);
    bool ReceivesUpdates() const override { return false; }

    /// Whether the masking graphic itself is drawn.
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void set_showMaskGraphic(bool v);
    /// The graphic on the same object that gives the shape; null when there is none.
    Graphic* graphic() const;
    /// Masks only with a graphic to mask by, while enabled on an active object.
    bool MaskEnabled() const { return isActiveAndEnabled() && graphic(); }

    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const override;

private:
    bool showMaskGraphic_ = true;
};

/// Clips children to its rectangle, shrunk by `padding` (left, bottom, right, top); needs no graphic.
class RectMask2D : public Component, public ICanvasRaycastFilter {
    ENG_TYPE(RectMask2D, Component)
public:
    static void Reflect(Reflector<RectMask2D>& r);
    bool ReceivesUpdates() const override { return false; }

    Vector4 padding;
    Vector2 softness;  ///< edge fade in units, for the host

    /// The clip rectangle in the mask's local space.
    Rect canvasRect() const;
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const override;
};

}  // namespace eng
