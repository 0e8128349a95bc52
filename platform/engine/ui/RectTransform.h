#pragma once
#include "engine/Transform.h"

namespace eng {

/// A transform laid out inside its parent's rectangle by anchors, pivot and size.
class RectTransform : public Transform {
    ENG_TYPE(RectTransform, Transform)
    static void Reflect(Reflector<RectTransform>& r);

    Vector2 anchorMin() const { return anchorMin_; }
    void set_anchorMin(Vector2 v) { anchorMin_ = v; }
    Vector2 anchorMax() const { return anchorMax_; }
    void set_anchorMax(Vector2 v) { anchorMax_ = v; }
    Vector2 pivot() const { return pivot_; }
    void set_pivot(Vector2 v) { pivot_ = v; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void set_anchoredPosition(Vector2 v) { anchoredPosition_ = v; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void set_sizeDelta(Vector2 v) { sizeDelta_ = v; }

private:
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{};
};

}  // namespace eng
