/*
 * Computes sizes and positions for UI trees in two passes per axis: layout elements first report
 * minimum, preferred and flexible sizes from the leaves up, then controllers apply sizes and
 * places from the root down. Setters and enable or disable events only mark the layout root in
 * UiSystem; ForceRebuildLayoutImmediate does the actual work. Width is finished before height
 * starts, and groups depend on that order, because the horizontal input pass fills the child list
 * that the later passes reuse. LayoutUtility is the link between the levels, merging what the
 * elements on one object report into a single number.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {
float At(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// Lists the enabled components of an object that implement I, in component order. Disabled ones
// are left out, so they neither report sizes nor control anything.
template <class I>
std::vector<I*> EnabledOf(const GameObject* go) {
    std::vector<I*> out;
    for (auto& c : go->components())
        if (auto* i = ComponentCast<I>(c.get()); i && c->isActiveAndEnabled()) out.push_back(i);
    return out;
}

// Objects whose transform is not a RectTransform have no layout to mark and are passed over.
void MarkFrom(Component* c) {
    if (auto* rt = ComponentCast<RectTransform>(c->transform())) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void Register(Component* c) {
    UiSystem::Get().layoutControllers.push_back(c);
    MarkFrom(c);
}

void Unregister(Component* c) {
    // Uses Find rather than Get and accepts null, since a component may be disabled when there is
    // no UiSystem; then there is no list to leave.
    if (auto* ui = UiSystem::Find()) std::erase(ui->layoutControllers, c);
    if (UiSystem::Find()) MarkFrom(c);
}

// Element inputs children first; only below objects that are layout elements themselves.
void CalculateInputs(RectTransform* rt, int axis) {
    GameObject* go = rt->gameObject();
    auto elements = EnabledOf<ILayoutElement>(go);
    if (elements.empty()) return;
    for (size_t i = 0; i < go->childCount(); ++i) {
        GameObject* child = go->child(i);
        if (!child->activeInHierarchy()) continue;
        if (auto* crt = ComponentCast<RectTransform>(child->transform())) CalculateInputs(crt, axis);
    }
    // The children now hold their inputs for this axis, which a group on this object reads to form
    // its own totals.
    for (ILayoutElement* e : elements) {
        if (axis == 0)
            e->CalculateLayoutInputHorizontal();
        else
            e->CalculateLayoutInputVertical();
    }
}

// Controllers parents first; a subtree without controllers at its top is a layout of its own.
void ControlLayout(RectTransform* rt, int axis) {
    GameObject* go = rt->gameObject();
    auto controllers = EnabledOf<ILayoutController>(go);
    if (controllers.empty()) return;
    // Controllers that size their own object run before those that arrange children, because a
    // group divides the rect it finds at that moment. The partition is stable, so within each half
    // the component order stays.
    std::stable_partition(controllers.begin(), controllers.end(),
                          [](ILayoutController* c) { return dynamic_cast<ILayoutSelfController*>(c) != nullptr; });
    for (ILayoutController* c : controllers) {
        if (axis == 0)
            c->SetLayoutHorizontal();
        else
            c->SetLayoutVertical();
    }
    // Children come last, since their controllers work from the sizes just given to them.
    for (size_t i = 0; i < go->childCount(); ++i) {
        GameObject* child = go->child(i);
        if (!child->activeInHierarchy()) continue;
        if (auto* crt = ComponentCast<RectTransform>(child->transform())) ControlLayout(crt, axis);
    }
}
}  // namespace

// ---- LayoutUtility ----

float LayoutUtility::GetLayoutProperty(const RectTransform* rect, float (ILayoutElement::*property)() const,
                                       float defaultValue) {
    if (!rect) return 0;
    float best = defaultValue;
    // The highest priority wins and, among equals, the largest value; starting at INT_MIN lets any
    // real priority replace the default. With values 100 at priority 0, 40 and 60 at priority 1,
    // and -1 at priority 2, the result is 60.
    int bestPriority = INT_MIN;
    for (ILayoutElement* e : EnabledOf<ILayoutElement>(rect->gameObject())) {
        float v = (e->*property)();
        // A negative value means the element has no opinion, so it must be skipped before its
        // priority is looked at; otherwise it would hide usable values of lower priority.
        if (v < 0) continue;
        int p = e->layoutPriority();
        if (p > bestPriority) {
            bestPriority = p;
            best = v;
        } else if (p == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    float pref =
        GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0);
    // The preferred size never falls below the minimum: a minimum of 80 with a preferred size of
    // 50 gives 80.
    return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}

// ---- LayoutRebuilder ----

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root || !root->gameObject() || !root->gameObject()->activeInHierarchy()) return;
    // The horizontal axis is fully applied before any vertical input is calculated. A grid without
    // a fixed count relies on this, as it derives its row count from the final width.
    for (int axis = 0; axis < 2; ++axis) {
        CalculateInputs(root, axis);
        ControlLayout(root, axis);
    }
    if (auto* ui = UiSystem::Find()) ui->Rebuilt(root);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect || !Player::Current()) return;
    // The mark goes to the root of the layout that contains the rect, not to the rect itself,
    // because a change in one child can move its siblings and resize its parents.
    if (auto* ui = UiSystem::Find()) ui->MarkLayout(FindLayoutRoot(rect));
}

// ---- LayoutElement ----

void LayoutElement::Reflect(Reflector<LayoutElement>& r) {
    r.Field("ignoreLayout", &LayoutElement::ignoreLayout_)
        .Field("minWidth", &LayoutElement::minWidth_)
        .Field("minHeight", &LayoutElement::minHeight_)
        .Field("preferredWidth", &LayoutElement::preferredWidth_)
        .Field("preferredHeight", &LayoutElement::preferredHeight_)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth_)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight_)
        .Field("layoutPriority", &LayoutElement::layoutPriority_);
}

void LayoutElement::Changed() {
    // Changes made while inactive need no mark here, as OnEnable marks the layout later with the
    // new values in place.
    if (isActiveAndEnabled()) MarkFrom(this);
}

// Generates setters that do nothing for an equal value, so assigning the same number every frame
// does not cause repeated layout marks. The parameter type is taken from the member.
#define ENG_ELEMENT_SETTER(name, member)                 \
    void LayoutElement::set_##name(decltype(member) v) { \
        if (member == v) return;                         \
        member = v;                                      \
        Changed();                                       \
    }
ENG_ELEMENT_SETTER(ignoreLayout, ignoreLayout_)
ENG_ELEMENT_SETTER(minWidth, minWidth_)
ENG_ELEMENT_SETTER(minHeight, minHeight_)
ENG_ELEMENT_SETTER(preferredWidth, preferredWidth_)
ENG_ELEMENT_SETTER(preferredHeight, preferredHeight_)
ENG_ELEMENT_SETTER(flexibleWidth, flexibleWidth_)
ENG_ELEMENT_SETTER(flexibleHeight, flexibleHeight_)
ENG_ELEMENT_SETTER(layoutPriority, layoutPriority_)
#undef ENG_ELEMENT_SETTER

void LayoutElement::OnEnable() { MarkFrom(this); }
void LayoutElement::OnDisable() {
    if (UiSystem::Find()) MarkFrom(this);
}

// ---- LayoutGroup ----

void LayoutGroup::Reflect(Reflector<LayoutGroup>& r) {
    r.Field("padding", &LayoutGroup::padding_).Field("childAlignment", &LayoutGroup::childAlignment_);
}

RectTransform* LayoutGroup::rectTransform() const { return ComponentCast<RectTransform>(transform()); }

void LayoutGroup::SetDirty() {
    // An inactive group takes no part in layout; its changes are picked up when OnEnable registers
    // and marks it.
    if (isActiveAndEnabled()) MarkFrom(this);
}

void LayoutGroup::set_padding(RectOffset p) {
    if (p == padding_) return;
    padding_ = p;
    SetDirty();
}

void LayoutGroup::set_childAlignment(TextAnchor a) {
    if (a == childAlignment_) return;
    childAlignment_ = a;
    SetDirty();
}

void LayoutGroup::OnEnable() { Register(this); }
void LayoutGroup::OnDisable() { Unregister(this); }

// Rebuilds the list of children this group arranges: active ones with a RectTransform that are not
// ignored. Every other pass reads this list without refreshing it, so overrides must call this
// version before they use it.
void LayoutGroup::CalculateLayoutInputHorizontal() {
    rectChildren_.clear();
    GameObject* go = gameObject();
    for (size_t i = 0; i < go->childCount(); ++i) {
        GameObject* child = go->child(i);
        if (!child->activeInHierarchy()) continue;
        auto* rt = ComponentCast<RectTransform>(child->transform());
        if (!rt) continue;
        bool ignored = false;
        // One enabled ignorer that says yes is enough to leave the child out, whatever the others
        // on it answer.
        for (ILayoutIgnorer* ig : EnabledOf<ILayoutIgnorer>(child)) ignored = ignored || ig->ignoreLayout();
        if (!ignored) rectChildren_.push_back(rt);
    }
}

// Reads the anchor as a cell of a 3 by 3 table, row by row, and returns 0, 0.5 or 1. Value 5 is
// column 2 and row 1, so 1 horizontally and 0.5 vertically; reordering the TextAnchor values would
// break this.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = int(childAlignment_);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Finds where a block of content begins, measured from the left or top edge. With a width of 200,
// padding of 10 on each side and content of 100, the surplus is 80, and centring gives 10 + 40 =
// 50. When the content is too large the surplus is negative, so centred or end-aligned content
// starts before the padding.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + float(axis == 0 ? padding_.horizontal() : padding_.vertical());
    RectTransform* rt = rectTransform();
    float available = rt ? At(rt->rect().size(), axis) : 0;
    float surplus = available - required;
    return float(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    totalMin_[size_t(axis)] = totalMin;
    totalPreferred_[size_t(axis)] = totalPreferred;
    totalFlexible_[size_t(axis)] = totalFlexible;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const {
    if (!child) return;
    // A negative size asks to move the child only, keeping the size it has.
    if (size < 0) size = At(child->sizeDelta(), axis);
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// ---- HorizontalOrVerticalLayoutGroup ----

void HorizontalOrVerticalLayoutGroup::Reflect(Reflector<HorizontalOrVerticalLayoutGroup>& r) {
    using G = HorizontalOrVerticalLayoutGroup;
    // The expand and control flags sit in arrays indexed by axis, and C++ has no pointer to one
    // element of a member array, so they are reflected through accessors.
    r.Field("spacing", &G::spacing_)
        .Property<bool>("childForceExpandWidth", &G::childForceExpandWidth, &G::set_childForceExpandWidth)
        .Property<bool>("childForceExpandHeight", &G::childForceExpandHeight, &G::set_childForceExpandHeight)
        .Property<bool>("childControlWidth", &G::childControlWidth, &G::set_childControlWidth)
        .Property<bool>("childControlHeight", &G::childControlHeight, &G::set_childControlHeight)
        .Field("reverseArrangement", &G::reverse_);
}

#define ENG_GROUP_SETTER(name, type, member)                   \
    void HorizontalOrVerticalLayoutGroup::set_##name(type v) { \
        if (member == v) return;                               \
        member = v;                                            \
        SetDirty();                                            \
    }
ENG_GROUP_SETTER(spacing, float, spacing_)
ENG_GROUP_SETTER(childForceExpandWidth, bool, forceExpand_[0])
ENG_GROUP_SETTER(childForceExpandHeight, bool, forceExpand_[1])
ENG_GROUP_SETTER(childControlWidth, bool, control_[0])
ENG_GROUP_SETTER(childControlHeight, bool, control_[1])
ENG_GROUP_SETTER(reverseArrangement, bool, reverse_)
#undef ENG_GROUP_SETTER

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, float& min, float& preferred,
                                                    float& flexible) const {
    // A child whose size is not controlled counts with its present size as both minimum and
    // preferred, so it is never planned smaller than it is.
    if (!control_[size_t(axis)]) {
        min = At(child->sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Force expand raises the flexible share to at least 1; a child that already asks for 3 keeps
    // 3. Uncontrolled children are included, so their cells grow although they do not.
    if (forceExpand_[size_t(axis)]) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float padding = float(axis == 0 ? padding_.horizontal() : padding_.vertical());
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    // True when the axis runs across the direction of stacking, as width does in a vertical group.
    bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren_) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, min, preferred, flexible);
        // Across the stack the largest child decides, along it the sizes add up. With total
        // padding 20, spacing 5 and minimums 30 and 40, the minimum across is 60 and along is 20 +
        // 35 + 45 - 5 = 95.
        if (alongOtherAxis) {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += preferred + spacing_;
            totalFlexible += flexible;
        }
    }
    // The loop adds a gap after each child, one more than lies between them. An empty group added
    // none, so nothing may be taken off.
    if (!alongOtherAxis && !rectChildren_.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    RectTransform* self = rectTransform();
    if (!self) return;
    // Reads the size after this object's own sizing controllers and its parent have run, while the
    // totals used below come from the input pass of the same axis.
    float size = At(self->rect().size(), axis);
    bool control = control_[size_t(axis)];
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical != (axis == 1);
    float padding = float(axis == 0 ? padding_.horizontal() : padding_.vertical());
    size_t n = rectChildren_.size();

    if (alongOtherAxis) {
        float inner = size - padding;
        for (RectTransform* child : rectChildren_) {
            float min, preferred, flexible;
            GetChildSizes(child, axis, min, preferred, flexible);
            // Each child gets its own cell across the stack. With size 200, inner 180, minimum 50
            // and preferred 100, a child without flexibility gets 100 and a flexible one 180. A
            // minimum above the inner size wins, so the child overflows.
            float required = Mathf::Clamp(inner, min, flexible > 0 ? size : preferred);
            float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                // The child keeps its size and is aligned inside the cell: 100 wide in a cell of
                // 180, centred, it moves by 40.
                float offsetInCell = (required - At(child->sizeDelta(), axis)) * alignment;
                SetChildAlongAxis(child, axis, start + offsetInCell);
            }
        }
        return;
    }

    float pos = float(axis == 0 ? padding_.left : padding_.top);
    float flexibleMultiplier = 0;
    float surplus = size - totalPreferred_[size_t(axis)];
    if (surplus > 0) {
        // Spare space is used in one of two ways. Without flexible children the whole block shifts
        // by the alignment; otherwise the children share it, so a surplus of 60 with flexible
        // values 1 and 2 gives a multiplier of 20 and adds 20 and 40.
        if (totalFlexible_[size_t(axis)] == 0)
            pos = GetStartOffset(axis, totalPreferred_[size_t(axis)] - padding);
        else
            flexibleMultiplier = surplus / totalFlexible_[size_t(axis)];
    }
    // Between the minimum and preferred totals every child shrinks by the same fraction. Totals of
    // 100 and 200 in a size of 150 give 0.5, halfway for each. Below the minimum the factor stays
    // 0 and the children overflow. Equal totals skip the division by zero.
    float minMaxLerp = 0;
    if (totalMin_[size_t(axis)] != totalPreferred_[size_t(axis)])
        minMaxLerp = Mathf::Clamp01((size - totalMin_[size_t(axis)]) /
                                    (totalPreferred_[size_t(axis)] - totalMin_[size_t(axis)]));
    for (size_t i = 0; i < n; ++i) {
        // Reversing changes only which child takes the next cell; positions still run from the
        // left or top.
        RectTransform* child = rectChildren_[reverse_ ? n - 1 - i : i];
        float min, preferred, flexible;
        GetChildSizes(child, axis, min, preferred, flexible);
        float childSize = Mathf::Lerp(min, preferred, minMaxLerp) + flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - At(child->sizeDelta(), axis)) * alignment;
            SetChildAlongAxis(child, axis, pos + offsetInCell);
        }
        // Advances by the cell rather than by the child's real size, so an uncontrolled child does
        // not shift the ones after it.
        pos += childSize + spacing_;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // The child list must be refreshed first, because the totals in the next step and all later
    // passes are built from it.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    // As in the horizontal group, the children are gathered before they are measured; here width
    // is the axis across the stack.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---- GridLayoutGroup ----

void GridLayoutGroup::Reflect(Reflector<GridLayoutGroup>& r) {
    r.Field("cellSize", &GridLayoutGroup::cellSize_)
        .Field("spacing", &GridLayoutGroup::spacing_)
        .Field("startCorner", &GridLayoutGroup::startCorner_)
        .Field("startAxis", &GridLayoutGroup::startAxis_)
        .Field("constraint", &GridLayoutGroup::constraint_)
        .Property<int>("constraintCount", &GridLayoutGroup::constraintCount, &GridLayoutGroup::set_constraintCount);
}

#define ENG_GRID_SETTER(name, type, member)    \
    void GridLayoutGroup::set_##name(type v) { \
        if (member == v) return;               \
        member = v;                            \
        SetDirty();                            \
    }
ENG_GRID_SETTER(cellSize, Vector2, cellSize_)
ENG_GRID_SETTER(spacing, Vector2, spacing_)
ENG_GRID_SETTER(startCorner, GridCorner, startCorner_)
ENG_GRID_SETTER(startAxis, GridAxis, startAxis_)
ENG_GRID_SETTER(constraint, GridConstraint, constraint_)
#undef ENG_GRID_SETTER

void GridLayoutGroup::set_constraintCount(int n) {
    // The grid divides by this count, so it is kept at 1 or more.
    n = std::max(1, n);
    if (n == constraintCount_) return;
    constraintCount_ = n;
    SetDirty();
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int count = int(rectChildren_.size());
    int minColumns = 1, preferredColumns = 1;
    if (constraint_ == GridConstraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount_;
    } else if (constraint_ == GridConstraint::FixedRowCount) {
        // Rounds up so that a partly filled column counts: 7 children in 3 rows need 3 columns.
        // The small subtraction keeps a quotient that lands just above a whole number from adding
        // an empty one.
        minColumns = preferredColumns = Mathf::CeilToInt(float(count) / float(constraintCount_) - 0.001f);
    } else {
        // Prefers a roughly square grid, so 10 children ask for 4 columns, while the minimum stays
        // at a single column.
        preferredColumns = Mathf::CeilToInt(std::sqrt(float(count)));
    }
    float pad = float(padding_.horizontal());
    // A run of n cells has n - 1 gaps, so one spacing comes off. With padding 10, cells of 50,
    // spacing 5 and 3 columns the result is 10 + 165 - 5 = 170. The flexible value of -1 counts as
    // unset in LayoutUtility.
    SetLayoutInputForAxis(pad + (cellSize_.x + spacing_.x) * float(minColumns) - spacing_.x,
                          pad + (cellSize_.x + spacing_.x) * float(preferredColumns) - spacing_.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int count = int(rectChildren_.size());
    int minRows = 1;
    if (constraint_ == GridConstraint::FixedColumnCount) {
        minRows = Mathf::CeilToInt(float(count) / float(constraintCount_) - 0.001f);
    } else if (constraint_ == GridConstraint::FixedRowCount) {
        minRows = constraintCount_;
    } else {
        // The width is already final here, so the number of columns that fit is known. With width
        // 320, padding 20, cells of 90 and spacing 10, 310 / 100 gives 3 columns, and 7 children
        // need 3 rows.
        RectTransform* rt = rectTransform();
        float width = rt ? rt->rect().width : 0;
        int cellsX = std::max(1, Mathf::FloorToInt((width - float(padding_.horizontal()) + spacing_.x + 0.001f) /
                                                   (cellSize_.x + spacing_.x)));
        minRows = Mathf::CeilToInt(float(count) / float(cellsX));
    }
    float space = float(padding_.vertical()) + (cellSize_.y + spacing_.y) * float(minRows) - spacing_.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    // Sizes only; places are set with the vertical pass, once both axes are known.
    for (RectTransform* child : rectChildren_) {
        // Both anchors meet at one point, so the sizeDelta set below is the cell size itself and
        // does not depend on the parent's size.
        child->set_anchorMin({0, 1});
        child->set_anchorMax({0, 1});
        child->set_sizeDelta(cellSize_);
    }
}

void GridLayoutGroup::SetLayoutVertical() {
    RectTransform* rt = rectTransform();
    int count = int(rectChildren_.size());
    if (!rt || count == 0) return;
    float width = rt->rect().width, height = rt->rect().height;
    // Counts the cells that fit in a space. The gap is added to the space because the last cell
    // needs none after it, and the small addition keeps an exact fit from being rounded down.
    // Cells that take no room return INT_MAX instead of dividing by zero; the clamps below bring
    // that down to the number of children.
    auto fit = [](float space, float cell, float gap) {
        if (cell + gap <= 0) return INT_MAX;
        return std::max(1, Mathf::FloorToInt((space + gap + 0.001f) / (cell + gap)));
    };
    int cellsX = 1, cellsY = 1;
    if (constraint_ == GridConstraint::FixedColumnCount) {
        cellsX = constraintCount_;
        cellsY = count > cellsX ? Mathf::CeilToInt(float(count) / float(cellsX) - 0.001f) : 1;
    } else if (constraint_ == GridConstraint::FixedRowCount) {
        cellsY = constraintCount_;
        cellsX = count > cellsY ? Mathf::CeilToInt(float(count) / float(cellsY) - 0.001f) : 1;
    } else {
        cellsX = fit(width - float(padding_.horizontal()), cellSize_.x, spacing_.x);
        cellsY = fit(height - float(padding_.vertical()), cellSize_.y, spacing_.y);
    }
    // Splits the corner value into two flags: the remainder mirrors columns and the quotient
    // mirrors rows, so 3 mirrors both. This relies on the numeric order of GridCorner.
    int cornerX = int(startCorner_) % 2, cornerY = int(startCorner_) / 2;
    // perMainAxis is how many children go into a line before it wraps, while the actual counts
    // describe the block really occupied. With 5 children, 8 columns and 4 rows that fit, filled
    // horizontally, the block is 5 by 1, so alignment centres five cells and not eight.
    int perMainAxis, actualX, actualY;
    if (startAxis_ == GridAxis::Horizontal) {
        perMainAxis = cellsX;
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, Mathf::CeilToInt(float(count) / float(perMainAxis)));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, Mathf::CeilToInt(float(count) / float(perMainAxis)));
    }
    Vector2 required{float(actualX) * cellSize_.x + float(actualX - 1) * spacing_.x,
                     float(actualY) * cellSize_.y + float(actualY - 1) * spacing_.y};
    Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int x, y;
        if (startAxis_ == GridAxis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirroring uses the occupied counts, so the first child lands in the block's own corner.
        // With 3 columns, child 3 starts in column 0 of row 1 and moves to column 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxis(rectChildren_[size_t(i)], 0, start.x + (cellSize_.x + spacing_.x) * float(x), cellSize_.x);
        SetChildAlongAxis(rectChildren_[size_t(i)], 1, start.y + (cellSize_.y + spacing_.y) * float(y), cellSize_.y);
    }
}

// ---- ContentSizeFitter ----

void ContentSizeFitter::Reflect(Reflector<ContentSizeFitter>& r) {
    r.Property<FitMode>("horizontalFit", &ContentSizeFitter::horizontalFit, &ContentSizeFitter::set_horizontalFit)
        .Property<FitMode>("verticalFit", &ContentSizeFitter::verticalFit, &ContentSizeFitter::set_verticalFit);
}

void ContentSizeFitter::set_horizontalFit(FitMode m) {
    // An unchanged mode returns early; a new one marks the layout only while the component is
    // active, and OnEnable covers the other case.
    if (m == fit_[0]) return;
    fit_[0] = m;
    if (isActiveAndEnabled()) MarkFrom(this);
}

void ContentSizeFitter::set_verticalFit(FitMode m) {
    if (m == fit_[1]) return;
    fit_[1] = m;
    if (isActiveAndEnabled()) MarkFrom(this);
}

void ContentSizeFitter::Fit(int axis) {
    FitMode mode = fit_[size_t(axis)];
    auto* rt = ComponentCast<RectTransform>(transform());
    // An unconstrained axis is left untouched, so whatever else sets that size keeps control of
    // it.
    if (mode == FitMode::Unconstrained || !rt) return;
    // Reads what the elements on this same object reported, so the input pass for the axis must
    // have run before this.
    float size =
        mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

// Joins the controllers known to UiSystem and marks the layout, so a fit mode chosen while
// disabled takes part in the next rebuild.
void ContentSizeFitter::OnEnable() { Register(this); }
void ContentSizeFitter::OnDisable() { Unregister(this); }

}  // namespace eng
