/*
 * Moves a content rectangle under a view in response to drags, the wheel and code. Input handlers
 * and setters first refresh both bounds in the view's local space, then derive a new anchored
 * position, using CalculateOffset to learn how far an edge has come inside the view. LateUpdate
 * carries on between events: it springs content back or lets it glide, samples the drag speed for
 * the glide after release, and last compares against the previous state to raise onValueChanged.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/Player.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace eng {

namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

/// How far content dragged `overStretching` past its edge shows: less and less as it goes further.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretching);
}

/// A critically damped spring towards `target`, reaching it in about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // A rational approximation of exp(-x), which stays stable for long frames. With smoothTime 0.1
    // and dt 0.016, x is 0.32 and e about 0.73; from rest, 100 units short of the target, the
    // first step covers about 4 units.
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    if ((target - current > 0) == (out > target)) {  // overshot
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}
}  // namespace

void ScrollRect::Reflect(Reflector<ScrollRect>& r) {
    r.Field("content", &ScrollRect::content_)
        .Field("viewport", &ScrollRect::viewport_)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Field("onValueChanged", &ScrollRect::onValueChanged);
}

RectTransform* ScrollRect::viewRect() const {
    if (viewport_) return viewport_.get();
    return ComponentCast<RectTransform>(transform());
}

// Caches both rectangles in the view's local space. Everything that reads viewBounds_ or
// contentBounds_ relies on this having run since the content last moved.
void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewRect();
    RectTransform* c = content_.get();
    viewBounds_ = view ? view->rect() : Rect();
    if (!view || !c) {
        contentBounds_ = Rect();
        return;
    }
    // The content's own rectangle counts, not what sticks out of it.
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Matrix4x4 toView = view->worldToLocalMatrix();
    Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (auto& w : corners) {
        Vector3 p = toView.MultiplyPoint3x4(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Vector2 size = hi - lo;
    Vector2 center = (lo + hi) * 0.5f;
    // Content smaller than the view acts as if as large, pinned on its pivot's side.
    Vector2 excess = viewBounds_.size() - size;
    Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a)
        if (At(excess, a) > 0) {
            At(center, a) -= At(excess, a) * (At(pivot, a) - 0.5f);
            At(size, a) = At(viewBounds_.size(), a);
        }
    contentBounds_ = Rect(center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y);
}

// Needs current bounds. UpdateBounds makes the content at least as large as the view, so a gap can
// open on one side of an axis at a time. With the view at 0..100 and content at 0..300, a delta of
// 20 puts the left edge at 20 and returns -20.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 lo = contentBounds_.min(), hi = contentBounds_.max();
    if (horizontal) {
        lo.x += delta.x;
        hi.x += delta.x;
        if (lo.x > viewBounds_.xMin())
            offset.x = viewBounds_.xMin() - lo.x;
        else if (hi.x < viewBounds_.xMax())
            offset.x = viewBounds_.xMax() - hi.x;
    }
    if (vertical) {
        lo.y += delta.y;
        hi.y += delta.y;
        if (hi.y < viewBounds_.yMax())
            offset.y = viewBounds_.yMax() - hi.y;
        else if (lo.y > viewBounds_.yMin())
            offset.y = viewBounds_.yMin() - lo.y;
    }
    return offset;
}

// Input and motion go through here so that a switched-off axis keeps its place. The bounds are
// refreshed after a move because later steps in the same frame read them.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content_.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) position.x = cur.x;
    if (!vertical) position.y = cur.y;
    if (position != cur) {
        c->set_anchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    // Stops a glide before the drag begins, so old speed does not carry into it.
    if (e.button == InputButton::Left) velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled() || !content_) return;
    UpdateBounds();
    pointerStartLocal_ = {};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(),
                                                             pointerStartLocal_);
    contentStartPosition_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != InputButton::Left || !isActiveAndEnabled() || !content_) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(), local))
        return;
    UpdateBounds();
    // Measured from the start of the drag rather than from the last event, so the rubber band's
    // shortening does not build up from one event to the next. The view serves as the reference
    // because it stays put while the content moves.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
    // This puts the content exactly on the edge; the elastic branch then lets part of the
    // overshoot back in. In a 100-unit view, content pulled 100 too far gives offset -100 and ends
    // about 35 past the edge.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == InputButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content_) return;
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;  // wheel up shows what is above: the content moves down
    if (vertical && !horizontal) {
        // With one axis enabled, the stronger wheel component drives it, so a sideways wheel can
        // scroll a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content_->anchoredPosition() + delta * scrollSensitivity;
    // Other movement types may pass the edge here; for Elastic, LateUpdate then pulls the content
    // back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content_->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content_.get();
    if (!c) return;
    UpdateBounds();
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && dt > 0 && (offset != Vector2() || velocity_ != Vector2())) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // Per axis, the spring takes precedence over the glide, so a fling that crosses an
            // edge hands its speed to the spring.
            if (movementType == MovementType::Elastic && At(offset, a) != 0) {
                float v = At(velocity_, a);
                At(position, a) = SmoothDamp(At(position, a), At(position, a) + At(offset, a), v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
                At(velocity_, a) = v;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 1000 drops to about 967 after 1/60 s and to 135 after a second. Speeds
                // below 1 become 0, which lets the motion block go idle.
                At(velocity_, a) *= std::pow(decelerationRate, dt);
                if (std::fabs(At(velocity_, a)) < 1) At(velocity_, a) = 0;
                At(position, a) += At(velocity_, a) * dt;
            } else {
                At(velocity_, a) = 0;
            }
        }
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        Vector2 now = c->anchoredPosition();
        Vector2 v = (now - prevPosition_) / dt;
        // Smooths the sampled speed, moving a sixth of the way at 1/60 s. Holding still before
        // release lets it fade. It must run before UpdatePrevData overwrites prevPosition_.
        velocity_ = Vector2::Lerp(velocity_, v, dt * 10);
    }
    if (!hasPrev_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
        c->anchoredPosition() != prevPosition_) {
        // The first pass after enabling just records the state, so enabling alone raises no event.
        if (hasPrev_) onValueChanged.Invoke(normalizedPosition());
        UpdatePrevData();
    }
}

void ScrollRect::UpdatePrevData() {
    prevPosition_ = content_ ? content_->anchoredPosition() : Vector2();
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = true;
}

void ScrollRect::OnEnable() { hasPrev_ = false; }

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

float ScrollRect::NormalizedAlong(int axis) const {
    UpdateBounds();
    float content = At(contentBounds_.size(), axis), view = At(viewBounds_.size(), axis);
    float contentMin = At(contentBounds_.min(), axis), viewMin = At(viewBounds_.min(), axis);
    // When everything fits there is no range to divide by, so the answer is one of the two ends.
    if (content <= view || Mathf::Approximately(content, view)) return viewMin > contentMin ? 1.0f : 0.0f;
    // With the view at 0..100 and content at -50..250, this is 50 / 200 = 0.25.
    return (viewMin - contentMin) / (content - view);
}

float ScrollRect::horizontalNormalizedPosition() const { return NormalizedAlong(0); }
float ScrollRect::verticalNormalizedPosition() const { return NormalizedAlong(1); }

void ScrollRect::set_normalizedPosition(Vector2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

// The inverse of NormalizedAlong: for 0.25 with 200 hidden and the view starting at 0, the
// content's minimum goes to -50. The value is not clamped, and the position is written directly,
// so this also works on an axis switched off for input.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content_.get();
    if (!c) return;
    Canvas::ForceUpdateCanvases();  // content sized by a layout must be current
    UpdateBounds();
    float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
    float wantMin = At(viewBounds_.min(), axis) - value * hidden;
    float move = wantMin - At(contentBounds_.min(), axis);
    if (std::fabs(move) > 0.01f) {
        Vector2 p = c->anchoredPosition();
        At(p, axis) += move;
        c->set_anchoredPosition(p);
        At(velocity_, axis) = 0;
        UpdateBounds();
    }
}

}  // namespace eng
