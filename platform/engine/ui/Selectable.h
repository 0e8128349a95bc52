#pragma once
// Widgets that take pointer input: the Selectable base with its visual state, and Button, Toggle
// (with ToggleGroup) and Slider. A widget acts only while it is interactable and every canvas group
// above it allows interaction.
#include <array>
#include <string>
#include <vector>

#include "engine/render/NamedEnum.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace eng {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

enum class Transition { None, ColorTint, SpriteSwap, Animation };
inline constexpr std::array<const char*, 4> kTransitionNames{"None", "ColorTint", "SpriteSwap", "Animation"};
template <>
struct FieldCodec<Transition> : NamedEnumCodec<Transition, kTransitionNames> {};

/// The tints of a ColorTint transition, for the host that draws the target graphic.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    static void Reflect(StructReflector<ColorBlock>& r) {
        r.Field("normalColor", &ColorBlock::normalColor).Field("highlightedColor", &ColorBlock::highlightedColor);
        r.Field("pressedColor", &ColorBlock::pressedColor).Field("selectedColor", &ColorBlock::selectedColor);
        r.Field("disabledColor", &ColorBlock::disabledColor).Field("colorMultiplier", &ColorBlock::colorMultiplier);
        r.Field("fadeDuration", &ColorBlock::fadeDuration);
    }
};

/// The sprites of a SpriteSwap transition; a missing one shows the image's own sprite.
struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
    static void Reflect(StructReflector<SpriteState>& r) {
        r.Field("highlightedSprite", &SpriteState::highlightedSprite)
            .Field("pressedSprite", &SpriteState::pressedSprite);
        r.Field("selectedSprite", &SpriteState::selectedSprite).Field("disabledSprite", &SpriteState::disabledSprite);
    }
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
    ENG_TYPE(Selectable, Component)
public:
    static void Reflect(Reflector<Selectable>& r);
    bool ReceivesUpdates() const override { return false; }

    bool interactable() const { return interactable_; }
    void set_interactable(bool v);
    /// Interactable, and allowed by the canvas groups above.
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }

    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void set_targetGraphic(Graphic* g) { targetGraphic_ = g; }
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;

    SelectionState currentSelectionState() const;
    /// The tint of the current state; a ColorTint transition cross-fades the target graphic to it.
    Color currentTint() const;
    RectTransform* rectTransform() const { return ComponentCast<RectTransform>(transform()); }
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Cross-fades the target graphic to the current state's tint (at once when `instant`), or shows
    /// the state's sprite on a target image.
    void UpdateTransition(bool instant);

    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    bool pointerDown_ = false, pointerInside_ = false, hasSelection_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
    ENG_TYPE(Button, Selectable)
public:
    static void Reflect(Reflector<Button>& r);

    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    /// Clicks from code, under the same rules as a tap.
    void Press();
};

class Toggle;

/// At most one toggle of the group is on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
    ENG_TYPE(ToggleGroup, Component)
public:
    static void Reflect(Reflector<ToggleGroup>& r);
    bool ReceivesUpdates() const override { return false; }

    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    /// Turns the others off.
    void NotifyToggleOn(Toggle* t, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    /// Without allowSwitchOff and with none on, turns the first on.
    void EnsureValidState();

    void Start() override { EnsureValidState(); }

private:
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
    ENG_TYPE(Toggle, Selectable)
public:
    static void Reflect(Reflector<Toggle>& r);

    bool isOn() const { return isOn_; }
    void set_isOn(bool v) { Set(v, true); }
    void SetIsOnWithoutNotify(bool v) { Set(v, false); }
    ToggleGroup* group() const { return group_.get(); }
    void set_group(ToggleGroup* g);
    /// The checkmark; the host shows it while the toggle is on.
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    bool isOn_ = true;
    Ref<ToggleGroup> group_;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline constexpr std::array<const char*, 4> kSliderDirectionNames{"LeftToRight", "RightToLeft", "BottomToTop",
                                                                  "TopToBottom"};
template <>
struct FieldCodec<SliderDirection> : NamedEnumCodec<SliderDirection, kSliderDirectionNames> {};

/// A value between minValue and maxValue, dragged along its fill or handle area.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
    ENG_TYPE(Slider, Selectable)
public:
    static void Reflect(Reflector<Slider>& r);

    float minValue() const { return minValue_; }
    void set_minValue(float v);
    float maxValue() const { return maxValue_; }
    void set_maxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void set_wholeNumbers(bool v);
    /// Clamped to the range (rounded with wholeNumbers).
    float value() const;
    void set_value(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    /// 0..1 across the range; 0 when the range is empty.
    float normalizedValue() const;
    void set_normalizedValue(float v);
    SliderDirection direction() const { return direction_; }
    void set_direction(SliderDirection d);

    RectTransform* fillRect() const { return fillRect_.get(); }
    void set_fillRect(RectTransform* r);
    RectTransform* handleRect() const { return handleRect_.get(); }
    void set_handleRect(RectTransform* r);
    UiEvent<float> onValueChanged;

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnEnable() override;

private:
    void Set(float v, bool sendCallback);
    float ClampValue(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e, Camera* cam);
    int axis() const {
        return direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft ? 0 : 1;
    }
    bool reversed() const {
        return direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
    }

    float minValue_ = 0, maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    SliderDirection direction_ = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect_, handleRect_;
    Vector2 offset_;  ///< where on the handle the press landed
};

}  // namespace eng
