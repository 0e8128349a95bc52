/*
 * Drives the alpha of a canvas group from left-button pointer events. Enter and exit fade it with
 * a coroutine, while down and up set it at once. Awake supplies the group that the handlers work
 * on.
 */
#include "ui/CommonButton.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/UIExtension.h"

namespace RKGame {

void CommonButton::Reflect(eng::Reflector<CommonButton>& r) {
    r.Field("m_OnHover", &CommonButton::m_OnHover)
        .Field("m_OnClick", &CommonButton::m_OnClick)
        .Field("m_CanvasGroup", &CommonButton::m_CanvasGroup);
}

eng::CanvasGroup* CommonButton::CanvasGroup() const { return m_CanvasGroup.get(); }

void CommonButton::Awake() {
    eng::CanvasGroup* group = GetComponent<eng::CanvasGroup>();
    // Added when the object has none, so that the fades have something to act on.
    if (!group) group = gameObject()->AddComponent<eng::CanvasGroup>();
    m_CanvasGroup = group;
}

void CommonButton::SetAlpha(float alpha) {
    if (eng::CanvasGroup* group = m_CanvasGroup.get()) group->set_alpha(alpha);
}

// A button switched off while dimmed would otherwise still be dimmed when it is shown again.
void CommonButton::OnDisable() { SetAlpha(1.0f); }

void CommonButton::OnPointerEnter(eng::PointerEventData& e) {
    if (e.button != eng::InputButton::Left) return;
    // Stops the exit fade that may still be running, or two fades would write the same alpha in
    // turn.
    StopAllCoroutines();
    StartCoroutine(UIExtension::FadeToAlpha(m_CanvasGroup.get(), OnHoverAlpha, FadeTime));
    m_OnHover.Invoke();
}

void CommonButton::OnPointerExit(eng::PointerEventData& e) {
    if (e.button != eng::InputButton::Left) return;
    StopAllCoroutines();
    StartCoroutine(UIExtension::FadeToAlpha(m_CanvasGroup.get(), 1.0f, FadeTime));
}

void CommonButton::OnPointerDown(eng::PointerEventData& e) {
    if (e.button != eng::InputButton::Left) return;
    SetAlpha(OnClickAlpha);
    // Fires on the press, without waiting for the release.
    m_OnClick.Invoke();
}

void CommonButton::OnPointerUp(eng::PointerEventData& e) {
    if (e.button != eng::InputButton::Left) return;
    SetAlpha(OnHoverAlpha);
}

}  // namespace RKGame
