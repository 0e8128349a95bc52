/*
 * Declares a component that takes pointer events through four handler interfaces and passes hover
 * and press on to subscribers through two public events.
 */
#pragma once
// A button tint by alpha: hovering dims it, pressing dims it more, leaving fades it back. Only the
// primary button acts.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"

namespace eng {
class CanvasGroup;
}

namespace RKGame {

class CommonButton : public eng::Component,
                     public eng::IPointerEnterHandler,
                     public eng::IPointerExitHandler,
                     public eng::IPointerDownHandler,
                     public eng::IPointerUpHandler {
    ENG_TYPE(CommonButton, eng::Component)

public:
    // In seconds, for enter and exit; press and release change the alpha without a fade.
    static constexpr float FadeTime = 0.3f;
    // The alpha is 1 at rest, 0.7 under the pointer and 0.6 while pressed.
    static constexpr float OnHoverAlpha = 0.7f;
    static constexpr float OnClickAlpha = 0.6f;

    static void Reflect(eng::Reflector<CommonButton>& r);
    // Pointer events do all the work, so no per-frame update is asked for.
    bool ReceivesUpdates() const override { return false; }

    void Awake() override;
    void OnDisable() override;
    void OnPointerEnter(eng::PointerEventData& e) override;
    void OnPointerExit(eng::PointerEventData& e) override;
    void OnPointerDown(eng::PointerEventData& e) override;
    void OnPointerUp(eng::PointerEventData& e) override;

    eng::CanvasGroup* CanvasGroup() const;

    eng::UiEvent<> m_OnHover;
    eng::UiEvent<> m_OnClick;
    // Awake overwrites this with the group on the button's own object, whatever was assigned
    // before.
    eng::Ref<eng::CanvasGroup> m_CanvasGroup;

private:
    void SetAlpha(float alpha);
};

}  // namespace RKGame
