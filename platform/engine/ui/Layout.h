#pragma once
// Automatic layout. Elements state sizes (min, preferred, flexible; a negative value states nothing);
// controllers (layout groups, size fitters) set rectangles from them. A rebuild runs the horizontal
// axis first (element inputs children first, then controllers parents first), then the vertical one,
// so heights may depend on widths. Layouts are rebuilt before Update and before rendering when
// something they depend on changed; an element whose preferred size changes in a way the layout
// cannot see (a label's text) calls LayoutRebuilder::MarkLayoutForRebuild on its rectangle.
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/render/NamedEnum.h"
#include "engine/render/TextAnchor.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    /// Among the elements of one object, the highest priority stating a value wins.
    virtual int layoutPriority() const { return 1; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};
/// Controls its own rectangle; runs before the other controllers of its object.
class ILayoutSelfController : public ILayoutController {};
/// Controls its children's rectangles.
class ILayoutGroup : public ILayoutController {};

class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
    static void Reflect(StructReflector<RectOffset>& r) {
        r.Field("left", &RectOffset::left).Field("right", &RectOffset::right);
        r.Field("top", &RectOffset::top).Field("bottom", &RectOffset::bottom);
    }
};

/// Sizes stated by hand, or an object taken out of its parent's layout.
class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer {
    ENG_TYPE(LayoutElement, Component)
public:
    static void Reflect(Reflector<LayoutElement>& r);
    bool ReceivesUpdates() const override { return false; }

    bool ignoreLayout() const override { return ignoreLayout_; }
    void set_ignoreLayout(bool v);
    float minWidth() const override { return minWidth_; }
    void set_minWidth(float v);
    float minHeight() const override { return minHeight_; }
    void set_minHeight(float v);
    float preferredWidth() const override { return preferredWidth_; }
    void set_preferredWidth(float v);
    float preferredHeight() const override { return preferredHeight_; }
    void set_preferredHeight(float v);
    float flexibleWidth() const override { return flexibleWidth_; }
    void set_flexibleWidth(float v);
    float flexibleHeight() const override { return flexibleHeight_; }
    void set_flexibleHeight(float v);
    int layoutPriority() const override { return layoutPriority_; }
    void set_layoutPriority(int v);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Changed();
    bool ignoreLayout_ = false;
    float minWidth_ = -1, minHeight_ = -1, preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    int layoutPriority_ = 1;
};

/// Base of the groups that place their active children (those not ignoring layout).
class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
    ENG_TYPE(LayoutGroup, Component)
public:
    static void Reflect(Reflector<LayoutGroup>& r);
    bool ReceivesUpdates() const override { return false; }

    RectOffset padding() const { return padding_; }
    void set_padding(RectOffset p);
    TextAnchor childAlignment() const { return childAlignment_; }
    void set_childAlignment(TextAnchor a);

    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }
    int layoutPriority() const override { return 0; }

    RectTransform* rectTransform() const;
    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

    void OnEnable() override;
    void OnDisable() override;
    void SetDirty();

protected:
    /// The alignment's position along an axis: 0 start (left or top), 0.5 middle, 1 end.
    float GetAlignmentOnAxis(int axis) const;
    /// Where content of `requiredSpaceWithoutPadding` starts along an axis, from the left or top.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    /// Places a child `pos` from the left (axis 0) or top (axis 1) edge, sized when size >= 0.
    void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1) const;

    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    std::vector<RectTransform*> rectChildren_;
    std::array<float, 2> totalMin_{}, totalPreferred_{}, totalFlexible_{};
};

/// A row or a column.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    ENG_TYPE(HorizontalOrVerticalLayoutGroup, LayoutGroup)
public:
    static void Reflect(Reflector<HorizontalOrVerticalLayoutGroup>& r);

    float spacing() const { return spacing_; }
    void set_spacing(float v);
    bool childForceExpandWidth() const { return forceExpand_[0]; }
    void set_childForceExpandWidth(bool v);
    bool childForceExpandHeight() const { return forceExpand_[1]; }
    void set_childForceExpandHeight(bool v);
    bool childControlWidth() const { return control_[0]; }
    void set_childControlWidth(bool v);
    bool childControlHeight() const { return control_[1]; }
    void set_childControlHeight(bool v);
    bool reverseArrangement() const { return reverse_; }
    void set_reverseArrangement(bool v);

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);
    void GetChildSizes(RectTransform* child, int axis, float& min, float& preferred, float& flexible) const;

    float spacing_ = 0;
    std::array<bool, 2> forceExpand_{true, true};
    std::array<bool, 2> control_{true, true};
    bool reverse_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENG_TYPE(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENG_TYPE(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
inline constexpr std::array<const char*, 4> kGridCornerNames{"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
template <>
struct FieldCodec<GridCorner> : NamedEnumCodec<GridCorner, kGridCornerNames> {};
enum class GridAxis { Horizontal, Vertical };
inline constexpr std::array<const char*, 2> kGridAxisNames{"Horizontal", "Vertical"};
template <>
struct FieldCodec<GridAxis> : NamedEnumCodec<GridAxis, kGridAxisNames> {};
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
inline constexpr std::array<const char*, 3> kGridConstraintNames{"Flexible", "FixedColumnCount", "FixedRowCount"};
template <>
struct FieldCodec<GridConstraint> : NamedEnumCodec<GridConstraint, kGridConstraintNames> {};

/// Cells of one size, filled row by row (or column by column) from a corner.
class GridLayoutGroup : public LayoutGroup {
    ENG_TYPE(GridLayoutGroup, LayoutGroup)
public:
    static void Reflect(Reflector<GridLayoutGroup>& r);

    Vector2 cellSize() const { return cellSize_; }
    void set_cellSize(Vector2 v);
    Vector2 spacing() const { return spacing_; }
    void set_spacing(Vector2 v);
    GridCorner startCorner() const { return startCorner_; }
    void set_startCorner(GridCorner c);
    GridAxis startAxis() const { return startAxis_; }
    void set_startAxis(GridAxis a);
    GridConstraint constraint() const { return constraint_; }
    void set_constraint(GridConstraint c);
    int constraintCount() const { return constraintCount_; }
    void set_constraintCount(int n);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    Vector2 cellSize_{100, 100};
    Vector2 spacing_{};
    GridCorner startCorner_ = GridCorner::UpperLeft;
    GridAxis startAxis_ = GridAxis::Horizontal;
    GridConstraint constraint_ = GridConstraint::Flexible;
    int constraintCount_ = 2;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };
inline constexpr std::array<const char*, 3> kFitModeNames{"Unconstrained", "MinSize", "PreferredSize"};
template <>
struct FieldCodec<FitMode> : NamedEnumCodec<FitMode, kFitModeNames> {};

/// Sizes its own rectangle to its content's min or preferred size.
class ContentSizeFitter : public Component, public ILayoutSelfController {
    ENG_TYPE(ContentSizeFitter, Component)
public:
    static void Reflect(Reflector<ContentSizeFitter>& r);
    bool ReceivesUpdates() const override { return false; }

    FitMode horizontalFit() const { return fit_[0]; }
    void set_horizontalFit(FitMode m);
    FitMode verticalFit() const { return fit_[1]; }
    void set_verticalFit(FitMode m);

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

    void OnEnable() override;
    void OnDisable() override;

private:
    void Fit(int axis);
    std::array<FitMode, 2> fit_{FitMode::Unconstrained, FitMode::Unconstrained};
};

/// Reads the sizes that an object's layout elements state (axis 0 width, 1 height).
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform* rect, int axis);
    /// At least the min size.
    static float GetPreferredSize(const RectTransform* rect, int axis);
    static float GetFlexibleSize(const RectTransform* rect, int axis);
    static float GetMinWidth(const RectTransform* rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform* rect) { return GetPreferredSize(rect, 0); }
    static float GetFlexibleWidth(const RectTransform* rect) { return GetFlexibleSize(rect, 0); }
    static float GetMinHeight(const RectTransform* rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform* rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleHeight(const RectTransform* rect) { return GetFlexibleSize(rect, 1); }
    /// The value of the highest-priority enabled element stating one (the largest among equals).
    static float GetLayoutProperty(const RectTransform* rect, float (ILayoutElement::*property)() const,
                                   float defaultValue);
};

class LayoutRebuilder {
public:
    /// Runs the layout of `layoutRoot` and below now.
    static void ForceRebuildLayoutImmediate(RectTransform* layoutRoot);
    /// Asks for the layout that `rect` takes part in to be rebuilt at the next pass.
    static void MarkLayoutForRebuild(RectTransform* rect);
};

}  // namespace eng
