/*
 * Places rectangles relative to anchors in their parent, and converts between screen points and
 * rectangle space. The same placement is held twice, as an anchored position and as the
 * transform's local position; Sync reconciles them, using syncedLocal_ to tell which one changed.
 * This happens lazily: getters sync on reading, and shape setters go through ChangeShape, which
 * also updates the children. Code that reads world matrices must first sync the whole chain of
 * ancestors, since any of them may hold an outdated local position.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"

namespace eng {

// Registered up front so scene and prefab files can name it.
namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
Vector2 XY(Vector3 v) { return {v.x, v.y}; }

/// Syncs every rectangle from the root down to `rt`, so world matrices read right.
void SyncChain(const RectTransform* rt) {
    if (!rt) return;
    SyncChain(rt->parentRect());
    (void)rt->anchoredPosition();
}
}  // namespace

void RectTransform::Reflect(Reflector<RectTransform>& r) {
    // anchoredPosition last: it wins over a local position loaded before it.
    r.Property<Vector2>("anchorMin", &RectTransform::anchorMin, &RectTransform::set_anchorMin)
        .Property<Vector2>("anchorMax", &RectTransform::anchorMax, &RectTransform::set_anchorMax)
        .Property<Vector2>("pivot", &RectTransform::pivot, &RectTransform::set_pivot)
        .Property<Vector2>("sizeDelta", &RectTransform::sizeDelta, &RectTransform::set_sizeDelta)
        .Property<Vector2>("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::set_anchoredPosition);
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject() ? gameObject()->parentObject() : nullptr;
    return p ? ComponentCast<RectTransform>(p->transform()) : nullptr;
}

// Zero without a parent rectangle, so the anchors then add nothing and the size is sizeDelta
// alone.
Vector2 RectTransform::ParentSize() const {
    RectTransform* p = parentRect();
    return p ? p->rect().size() : Vector2();
}

// In local space, with the pivot at the origin. For a parent 200 wide, anchors 0.25 to 0.75 and
// sizeDelta -20, the width is 100 - 20 = 80; pivot 0.5 puts it from -40 to 40. Position plays no
// part, so moving a rectangle never changes its children's layout.
Rect RectTransform::rect() const {
    Vector2 size = Vector2::Scale(ParentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    RectTransform* p = parentRect();
    if (!p) return {};
    Rect pr = p->rect();
    Vector2 a = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return pr.min() + Vector2::Scale(pr.size(), a);
}

void RectTransform::Sync() const {
    Vector3 lp = localPosition();
    Vector2 xy = XY(lp);
    Vector2 ref = AnchorReference();
    // The local position was written directly since the last sync, so it wins and the anchored
    // position is derived from it.
    if (xy != syncedLocal_) {
        anchoredPosition_ = xy - ref;
        syncedLocal_ = xy;
        return;
    }
    // Otherwise the anchored position holds, and the local one is moved to match, as the parent's
    // rectangle or the anchors may have changed. z is kept.
    Vector2 want = ref + anchoredPosition_;
    if (want != xy) const_cast<RectTransform*>(this)->set_localPosition({want.x, want.y, lp.z});
    syncedLocal_ = want;
}

void RectTransform::ChildrenFollow() {
    GameObject* go = gameObject();
    if (!go) return;
    for (size_t i = 0; i < go->childCount(); ++i) {
        auto* c = ComponentCast<RectTransform>(go->child(i)->transform());
        if (!c) continue;
        c->Sync();
        // With the anchors together, the child's size does not depend on its parent, so nothing
        // below it can have changed.
        if (c->anchorMin_ != c->anchorMax_) c->ChildrenFollow();
    }
}

template <class Fn>
void RectTransform::ChangeShape(Fn&& change) {
    // Takes in a pending local position write under the old shape. Without this, the second Sync
    // would measure it against the new anchors, and would overwrite any anchoredPosition_ set by
    // the change.
    Sync();
    change();
    Sync();
    ChildrenFollow();
}

void RectTransform::set_anchorMin(Vector2 v) {
    if (v != anchorMin_) ChangeShape([&] { anchorMin_ = v; });
}
void RectTransform::set_anchorMax(Vector2 v) {
    if (v != anchorMax_) ChangeShape([&] { anchorMax_ = v; });
}
void RectTransform::set_pivot(Vector2 v) {
    if (v != pivot_) ChangeShape([&] { pivot_ = v; });
}
void RectTransform::set_sizeDelta(Vector2 v) {
    if (v != sizeDelta_) ChangeShape([&] { sizeDelta_ = v; });
}

Vector2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::set_anchoredPosition(Vector2 v) {
    syncedLocal_ = XY(localPosition());  // this value wins over a local position written before
    anchoredPosition_ = v;
    Sync();
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, localPosition().z};
}

void RectTransform::set_anchoredPosition3D(Vector3 v) {
    // Done first because it may move x and y; the local position is read again afterwards so that
    // only z is replaced.
    set_anchoredPosition(XY(v));
    Vector3 lp = localPosition();
    if (lp.z != v.z) set_localPosition({lp.x, lp.y, v.z});
}

// The lower left corner measured from anchorMin, as offsetMax is the upper right one from
// anchorMax. With sizeDelta 100, pivot 0.5 and anchored position 10, they are -40 and 60.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::set_offsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    if (offset == Vector2()) return;
    // Moves one corner and leaves offsetMax alone. Going from -40 to -20 in the example above,
    // sizeDelta becomes 80 and the anchored position 10 + 20 * 0.5 = 20, so offsetMax is still 20
    // + 40 = 60.
    ChangeShape([&] {
        sizeDelta_ -= offset;
        anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
    });
}

void RectTransform::set_offsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    if (offset == Vector2()) return;
    ChangeShape([&] {
        sizeDelta_ += offset;
        anchoredPosition_ += Vector2::Scale(offset, pivot_);
    });
}

// Order: lower left, upper left, upper right, lower right.
void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
    Rect r = rect();
    corners[0] = {r.xMin(), r.yMin(), 0};
    corners[1] = {r.xMin(), r.yMax(), 0};
    corners[2] = {r.xMax(), r.yMax(), 0};
    corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    SyncChain(this);
    GetLocalCorners(corners);
    const Matrix4x4& m = localToWorldMatrix();
    for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint3x4(corners[i]);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = int(axis);
    Vector2 sd = sizeDelta_;
    // Takes off what the anchors already contribute: size 120 in a parent 200 wide with anchors
    // 0.25 to 0.75 needs sizeDelta 20.
    At(sd, i) = size - At(ParentSize(), i) * (At(anchorMax_, i) - At(anchorMin_, i));
    set_sizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    ChangeShape([&] {
        // Both anchors go to the chosen edge, so sizeDelta is the full size and later parent
        // resizing keeps the inset. For the right edge, inset 10, size 50 and pivot 0.5 give -10 -
        // 25 = -35, which puts the right side at -10.
        At(anchorMin_, axis) = At(anchorMax_, axis) = end ? 1.0f : 0.0f;
        At(sizeDelta_, axis) = size;
        float p = At(pivot_, axis);
        At(anchoredPosition_, axis) = end ? -inset - size * (1 - p) : inset + size * p;
    });
}

void RectTransform::ForceUpdateRectTransforms() {
    Sync();
    GameObject* go = gameObject();
    for (size_t i = 0; go && i < go->childCount(); ++i)
        if (auto* c = ComponentCast<RectTransform>(go->child(i)->transform())) c->ForceUpdateRectTransforms();
}

void RectTransform::OnEnable() { Sync(); }

// ---- RectTransformUtility ----

Ray RectTransformUtility::ScreenPointToRay(Camera* cam, Vector2 screenPoint) {
    if (cam) return cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    // In front of anything an overlay canvas holds; x and y stay exact along +Z.
    return Ray({screenPoint.x, screenPoint.y, -100000.0f}, Vector3::forward());
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              Camera* cam, Vector3& worldPoint) {
    worldPoint = {};
    if (!rect) return false;
    SyncChain(rect);
    Ray ray = ScreenPointToRay(cam, screenPoint);
    Vector3 normal = rect->rotation() * Vector3::back();
    float denom = Vector3::Dot(ray.direction, normal);
    // The ray runs along the rectangle's plane, so there is no single point to return.
    if (std::fabs(denom) < 1e-6f) return false;
    float t = Vector3::Dot(rect->position() - ray.origin, normal) / denom;
    // Behind the camera does not count as a hit. Without a camera the ray's origin is only a
    // chosen starting depth, so a negative t is accepted.
    if (cam && t < 0) return false;
    worldPoint = ray.GetPoint(t);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              Camera* cam, Vector2& localPoint) {
    localPoint = {};
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world)) return false;
    localPoint = XY(rect->InverseTransformPoint(world));
    return true;
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera* cam, Vector3 worldPoint) {
    return cam ? XY(cam->WorldToScreenPoint(worldPoint)) : XY(worldPoint);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, Camera* cam) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
    Rect r = rect->rect();
    // Edges are inclusive, so a point on a border shared by two rectangles is inside both.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Rect RectTransformUtility::CalculateRelativeRectTransformBounds(const Transform* root, const Transform* child) {
    if (!root || !child) return {};
    auto rects = child->gameObject()->GetComponentsInChildren<RectTransform>();
    if (rects.empty()) return {};
    // The root must be in sync before its matrix is taken, as the corners below are computed from
    // synced chains. A root that is not a RectTransform casts to null and is skipped.
    SyncChain(ComponentCast<const RectTransform>(root));
    Matrix4x4 toRoot = root->worldToLocalMatrix();
    Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (RectTransform* rt : rects) {
        Vector3 c[4];
        rt->GetWorldCorners(c);
        // All four corners count, since under rotation relative to the root any of them can be the
        // extreme one.
        for (auto& w : c) {
            Vector3 p = toRoot.MultiplyPoint3x4(w);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    }
    return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

}  // namespace eng
