#pragma once
// A transform laid out inside its parent's rectangle. The anchors pick a point (or a span) of the
// parent's rectangle in 0..1; anchoredPosition is the pivot's offset from the anchors' reference point
// (the point between the anchors, interpolated by the pivot) and sizeDelta is the size minus the
// anchors' span. The local position follows: x and y are kept in step with anchoredPosition and the
// parent's rectangle, z is free. A local position written through the plain transform is taken over
// as a new anchoredPosition on the next read.
#include "engine/Transform.h"

namespace eng {

class Camera;

class RectTransform : public Transform {
    ENG_TYPE(RectTransform, Transform)
public:
    static void Reflect(Reflector<RectTransform>& r);

    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 anchorMin() const { return anchorMin_; }
    void set_anchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void set_anchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    void set_pivot(Vector2 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void set_sizeDelta(Vector2 v);
    Vector2 anchoredPosition() const;
    void set_anchoredPosition(Vector2 v);
    Vector3 anchoredPosition3D() const;
    void set_anchoredPosition3D(Vector3 v);
    /// The lower-left corner relative to the lower-left anchor.
    Vector2 offsetMin() const;
    void set_offsetMin(Vector2 v);
    /// The upper-right corner relative to the upper-right anchor.
    Vector2 offsetMax() const;
    void set_offsetMax(Vector2 v);

    /// The rectangle in local space: the pivot sits at the origin.
    Rect rect() const;
    /// Lower-left, upper-left, upper-right, lower-right.
    void GetLocalCorners(Vector3 corners[4]) const;
    void GetWorldCorners(Vector3 corners[4]) const;
    /// Resizes along one axis keeping the anchors and the pivot's place.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Anchors to one parent edge, `inset` from it, with the given size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    /// Re-applies the layout of this rectangle and everything below it.
    void ForceUpdateRectTransforms();

    /// The parent's rectangle transform, or null under a plain transform or at the root.
    RectTransform* parentRect() const;

    void OnEnable() override;

private:
    Vector2 ParentSize() const;
    Vector2 AnchorReference() const;
    /// Brings anchoredPosition and the local position into step (see the file comment).
    void Sync() const;
    void ChildrenFollow();
    template <class Fn>
    void ChangeShape(Fn&& change);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    mutable Vector2 anchoredPosition_{};
    mutable Vector2 syncedLocal_{};  ///< the local x, y as last written or adopted here
};

/// Conversions between screen pixels and rectangles. A null camera stands for an overlay canvas,
/// whose world space is the screen in pixels.
class RectTransformUtility {
public:
    static Ray ScreenPointToRay(Camera* cam, Vector2 screenPoint);
    /// The point on the rectangle's plane under the screen point; false when the plane is edge-on
    /// or behind the camera.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Camera* cam,
                                                   Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Camera* cam,
                                                   Vector2& localPoint);
    static Vector2 WorldToScreenPoint(Camera* cam, Vector3 worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, Camera* cam = nullptr);
    /// The bounds of `child` and every rectangle below it, in `root`'s local space (x, y).
    static Rect CalculateRelativeRectTransformBounds(const Transform* root, const Transform* child);
};

}  // namespace eng
