#pragma once
// A scroll area: dragging moves `content` inside `viewport` (its own rectangle when unset). Normalized
// positions run 0..1 along each axis: 0 shows the content's left or bottom edge, 1 its right or top.
#include <array>

#include "engine/render/NamedEnum.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace eng {

enum class MovementType { Unrestricted, Elastic, Clamped };
inline constexpr std::array<const char*, 3> kMovementTypeNames{"Unrestricted", "Elastic", "Clamped"};
template <>
struct FieldCodec<MovementType> : NamedEnumCodec<MovementType, kMovementTypeNames> {};

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    ENG_TYPE(ScrollRect, Component)
public:
    static void Reflect(Reflector<ScrollRect>& r);

    RectTransform* content() const { return content_.get(); }
    void set_content(RectTransform* c) { content_ = c; }
    RectTransform* viewport() const { return viewport_.get(); }
    void set_viewport(RectTransform* v) { viewport_ = v; }
    bool horizontal = true;
    bool vertical = true;
    /// Elastic lets the content overshoot while dragged and springs it back; Clamped never overshoots.
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  ///< seconds the spring takes, about
    bool inertia = true;
    float decelerationRate = 0.135f;  ///< velocity kept after one second
    float scrollSensitivity = 1;
    UiEvent<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void set_velocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void set_normalizedPosition(Vector2 v);
    float horizontalNormalizedPosition() const;
    void set_horizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    float verticalNormalizedPosition() const;
    void set_verticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RectTransform* viewRect() const;
    void UpdateBounds() const;
    /// What has to be added to the content's position, moved by `delta`, to keep the view filled.
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);
    float NormalizedAlong(int axis) const;
    void UpdatePrevData();

    Ref<RectTransform> content_, viewport_;
    mutable Rect viewBounds_, contentBounds_;
    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStartLocal_, contentStartPosition_;
    Vector2 prevPosition_;
    Rect prevViewBounds_, prevContentBounds_;
    bool hasPrev_ = false;
};

}  // namespace eng
