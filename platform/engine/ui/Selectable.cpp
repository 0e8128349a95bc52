/*
 * Implements the interactive controls. Pointer and selection events set flags on a Selectable,
 * from which the visual state is worked out anew and shown as a tint or a sprite. Button and
 * Toggle add click actions; a ToggleGroup and its toggles call each other to keep one on. Slider
 * maps the pointer to a normalized value, then a clamped value, and draws it by moving the anchors
 * of its fill and handle.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace eng {

// ---- Selectable ----

void Selectable::Reflect(Reflector<Selectable>& r) {
    r.Field("interactable", &Selectable::interactable_)
        .Field("targetGraphic", &Selectable::targetGraphic_)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Field("spriteState", &Selectable::spriteState);
}

void Selectable::set_interactable(bool v) {
    if (v == interactable_) return;
    interactable_ = v;
    UpdateTransition(false);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(gameObject()); }

// The order of the tests is the priority. Pressed needs the pointer still inside, so dragging off
// a held control falls back to Selected, or to Normal if it has no selection.
SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::currentTint() const {
    Color c = colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = colors.normalColor; break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    return c * colors.colorMultiplier;
}

void Selectable::UpdateTransition(bool instant) {
    Graphic* g = targetGraphic_.get();
    if (!g) return;
    if (transition == Transition::SpriteSwap) {
        auto* image = dynamic_cast<Image*>(g);
        if (!image) return;
        std::shared_ptr<Sprite> sprite;
        switch (currentSelectionState()) {
            // The empty pointer is passed on below, which removes the sprite of an earlier state.
            case SelectionState::Normal: break;
            case SelectionState::Highlighted: sprite = spriteState.highlightedSprite; break;
            case SelectionState::Pressed: sprite = spriteState.pressedSprite; break;
            case SelectionState::Selected: sprite = spriteState.selectedSprite; break;
            case SelectionState::Disabled: sprite = spriteState.disabledSprite; break;
        }
        image->set_overrideSprite(std::move(sprite));
        return;
    }
    if (transition != Transition::ColorTint) return;
    g->CrossFadeColor(currentTint(), instant ? 0 : colors.fadeDuration, true, true);
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // Leaves the selection alone while the event system is in the middle of changing it.
    if (es && !es->alreadySelecting()) es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    if (IsInteractable())
        if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject(), &e);
    // Recorded even while not interactable; the state still reads Disabled, and becomes Pressed if
    // the control is enabled while held.
    pointerDown_ = true;
    UpdateTransition(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    pointerDown_ = false;
    UpdateTransition(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    UpdateTransition(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    UpdateTransition(false);
}
void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    UpdateTransition(false);
}
void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    UpdateTransition(false);
}

void Selectable::OnEnable() { UpdateTransition(true); }

void Selectable::OnDisable() {
    // The flags are cleared because the matching exit, release or deselect may not arrive while
    // disabled, and a stale one would show on the next enable.
    pointerDown_ = pointerInside_ = hasSelection_ = false;
    UpdateTransition(true);
}

// ---- Button ----

void Button::Reflect(Reflector<Button>& r) { r.Field("onClick", &Button::onClick).Method("Press", &Button::Press); }

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button == InputButton::Left) Press();
}

void Button::Press() {
    // The check sits here rather than in the click handler so that calls made by name through
    // reflection obey it too.
    if (IsActive() && IsInteractable()) onClick.Invoke();
}

// ---- ToggleGroup ----

void ToggleGroup::Reflect(Reflector<ToggleGroup>& r) { r.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

void ToggleGroup::RegisterToggle(Toggle* t) {
    // Duplicates and null are ignored. Registration order matters: EnsureValidState favours the
    // earliest toggle.
    if (t && std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(t)) == toggles_.end()) toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) { std::erase(toggles_, Ref<Toggle>(t)); }

void ToggleGroup::NotifyToggleOn(Toggle* t, bool sendCallback) {
    // Works on a copy because Set can run listeners that add or remove toggles. The toggle `t`
    // must already be on and registered; otherwise a group that forbids switching off would refuse
    // to release the last of the others.
    auto list = toggles_;
    for (auto& ref : list)
        if (Toggle* other = ref.get(); other && other != t && other->isOn()) other->Set(false, sendCallback);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (r && r->isOn()) out.push_back(r.get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Lifted for the loop, since otherwise the last toggle on would switch itself back on in Set.
    allowSwitchOff = true;
    auto list = toggles_;
    for (auto& r : list)
        if (r) r->Set(false, sendCallback);
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    // Dead references go first, so front() below is a live toggle.
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) toggles_.front()->set_isOn(true);
    // More than one on (as authored): the first stays on.
    auto on = ActiveToggles();
    for (size_t i = 1; i < on.size(); ++i) on[i]->set_isOn(false);
}

// ---- Toggle ----

void Toggle::Reflect(Reflector<Toggle>& r) {
    r.Field("isOn", &Toggle::isOn_)
        .Field("group", &Toggle::group_)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::set_group(ToggleGroup* g) {
    if (group_.get() == g) return;
    if (group_) group_->UnregisterToggle(this);
    group_ = g;
    if (g && isActiveAndEnabled()) {
        // Registering comes before notifying, so that AnyTogglesOn counts this toggle when the
        // others ask to go off. An inactive toggle joins later, in OnEnable.
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool value, bool sendCallback) {
    if (value == isOn_) return;
    // The new value is stored before the group is asked, because AnyTogglesOn reads it. Say A is
    // on and switching off is forbidden. A.Set(false) finds none on, restores true and returns
    // without an event. B.Set(true) instead notifies the group, A goes off since B counts as on,
    // and A's listeners run before B's.
    isOn_ = value;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    if (isOn_ != value && isOn_) return;  // the group kept it on: nothing changed
    if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    set_isOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (group_) group_->RegisterToggle(this);
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    // A disabled toggle keeps its own isOn_ but no longer counts towards the group.
    if (group_) group_->UnregisterToggle(this);
}

// ---- Slider ----

void Slider::Reflect(Reflector<Slider>& r) {
    r.Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Field("value", &Slider::value_)
        .Field("direction", &Slider::direction_)
        .Field("fillRect", &Slider::fillRect_)
        .Field("handleRect", &Slider::handleRect_)
        .Field("onValueChanged", &Slider::onValueChanged);
}

// Accepts a minimum above the maximum by sorting them first. NaN and infinities become the lower
// bound. In 0..10 with whole numbers, 12.7 gives 10 and 3.6 gives 4.
float Slider::ClampValue(float v) const {
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    if (!std::isfinite(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

// Clamped on reading as well, since a value_ filled in through reflection may lie outside the
// range until OnEnable.
float Slider::value() const { return ClampValue(value_); }

void Slider::Set(float v, bool sendCallback) {
    float nv = ClampValue(v);
    if (nv == value_) return;
    value_ = nv;
    // Drawn before the event, so listeners see the fill and handle in their new places.
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(nv);
}

void Slider::set_minValue(float v) {
    if (v == minValue_) return;
    minValue_ = v;
    Set(value_, true);
    // Needed even when Set finds the value unchanged, because its share of the range moves: 5 in
    // 0..10 sits at 0.5, but in 2..10 at 0.375.
    UpdateVisuals();
}

void Slider::set_maxValue(float v) {
    if (v == maxValue_) return;
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::set_wholeNumbers(bool v) {
    if (v == wholeNumbers_) return;
    wholeNumbers_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range has no meaningful share, so it reads as 0 and avoids dividing by zero.
    if (Mathf::Approximately(minValue_, maxValue_)) return 0;
    return Mathf::InverseLerp(minValue_, maxValue_, value());
}

void Slider::set_normalizedValue(float v) { set_value(Mathf::Lerp(minValue_, maxValue_, v)); }

void Slider::set_direction(SliderDirection d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::set_fillRect(RectTransform* r) {
    fillRect_ = r;
    UpdateVisuals();
}

void Slider::set_handleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Corrected in place, without onValueChanged.
    value_ = ClampValue(value_);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    int a = axis();
    float n = normalizedValue();
    if (RectTransform* fill = fillRect_.get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        if (reversed())
            (a == 0 ? lo.x : lo.y) = 1 - n;
        else
            (a == 0 ? hi.x : hi.y) = n;
        fill->set_anchorMin(lo);
        fill->set_anchorMax(hi);
    }
    if (RectTransform* handle = handleRect_.get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        float p = reversed() ? 1 - n : n;
        (a == 0 ? lo.x : lo.y) = p;
        (a == 0 ? hi.x : hi.y) = p;
        handle->set_anchorMin(lo);
        handle->set_anchorMax(hi);
    }
}

void Slider::UpdateDrag(const PointerEventData& e, Camera* cam) {
    RectTransform* area = nullptr;
    // The pointer is measured in the rectangle the handle's anchors refer to, then the fill's,
    // then the slider's own, so the drawn part lines up with the pointer.
    if (handleRect_ && handleRect_->parentRect())
        area = handleRect_->parentRect();
    else if (fillRect_ && fillRect_->parentRect())
        area = fillRect_->parentRect();
    else
        area = rectTransform();
    if (!area) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, cam, local)) return;
    local -= offset_;
    Rect r = area->rect();
    int a = axis();
    float size = a == 0 ? r.width : r.height;
    if (size <= 0) return;
    // For a track 200 wide with r.x = -100, a local x of 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed. Past the ends it stays at 0 or 1.
    float t = Mathf::Clamp01(((a == 0 ? local.x - r.x : local.y - r.y)) / size);
    set_normalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    Selectable::OnPointerDown(e);
    // Cleared on each accepted press, so a grab offset from an earlier one does not shift a click
    // on the track.
    offset_ = {};
    RectTransform* handle = handleRect_.get();
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(handle, e.position, e.enterEventCamera())) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, e.position, e.pressEventCamera(), local))
            offset_ = local - handle->rect().center();
    } else {
        UpdateDrag(e, e.pressEventCamera());
    }
}

void Slider::OnDrag(PointerEventData& e) {
    // Checked again on each drag event, so a slider disabled while held stops following the
    // pointer.
    if (e.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    UpdateDrag(e, e.pressEventCamera());
}

}  // namespace eng
