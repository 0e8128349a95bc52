/*
 * Supplies coroutines that move a canvas group's alpha or a slider's value over time, a dialog
 * shortcut, and helpers that place a scroll view's content. Both animations hand a getter and a
 * setter to Smooth, which does the timing. The snapping helpers work in the scroller's local space
 * and bring the layout up to date before reading positions.
 */
#include "ui/UIExtension.h"

#include <algorithm>

#include "engine/Player.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "framework/Procedure.h"
#include "shell/GameEntry.h"
#include "shell/ProcedureBase.h"
#include "ui/DialogParams.h"

namespace RKGame {

namespace {

/// Runs the linear move shared by the fades: `get`/`set` return false once the target is gone.
template <class Get, class Set>
eng::Routine Smooth(Get get, Set set, float target, float duration) {
    // The start value is read once, and the first step is applied before the first wait. From 0.2
    // to 1 over 0.5 seconds with frames of 0.25, the values are 0.6 and then 1. The min keeps a
    // long last frame from overshooting, and a duration of 0 or less skips the loop and with it
    // the division.
    float start = 0;
    if (!get(start)) co_return;
    float t = 0;
    while (t < duration) {
        t += eng::Time::deltaTime();
        if (!set(start + (target - start) * std::min(t / duration, 1.0f))) co_return;
        co_await eng::WaitEndOfFrame();
    }
    set(target);
}

}  // namespace

eng::Routine UIExtension::FadeToAlpha(eng::CanvasGroup* canvasGroup, float alpha, float duration) {
    // The routine runs across frames, during which the group may be destroyed. The lambdas
    // therefore hold a Ref by value and test it on each access, where a raw pointer would dangle.
    eng::Ref<eng::CanvasGroup> group(canvasGroup);
    return Smooth(
        [group](float& v) {
            if (!group) return false;
            v = group->alpha();
            return true;
        },
        [group](float v) {
            if (!group) return false;
            group->set_alpha(v);
            return true;
        },
        alpha, duration);
}

eng::Routine UIExtension::SmoothValue(eng::Slider* slider, float value, float duration) {
    eng::Ref<eng::Slider> target(slider);
    return Smooth(
        [target](float& v) {
            if (!target) return false;
            v = target->value();
            return true;
        },
        [target](float v) {
            if (!target) return false;
            target->set_value(v);
            return true;
        },
        value, duration);
}

void UIExtension::OpenDialog(gf::UIComponent* ui, const DialogParams& dialogParams) {
    (void)ui;
    gf::ProcedureComponent* procedures = GameEntry::Procedure();
    // The cast gives null when there is no current procedure or it is not a ProcedureBase; the
    // call then does nothing and the confirm callback is not run.
    auto* current = procedures ? dynamic_cast<ProcedureBase*>(procedures->CurrentProcedure()) : nullptr;
    if (current && current->UseNativeDialog()) OpenNativeDialog(dialogParams);
}

void UIExtension::OpenNativeDialog(const DialogParams& dialogParams) {
    if (dialogParams.OnClickConfirm) dialogParams.OnClickConfirm(std::any(dialogParams.UserData));
}

eng::Vector2 UIExtension::SnapToPosition(eng::ScrollRect* scroller, eng::RectTransform* child) {
    if (!scroller || !child || !scroller->content()) return {};
    // Applies pending layout first; otherwise items added or resized in this frame would be
    // measured at their old positions.
    eng::Canvas::ForceUpdateCanvases();
    eng::Transform* st = scroller->transform();
    eng::Vector3 a = st->InverseTransformPoint(scroller->content()->position());
    eng::Vector3 b = st->InverseTransformPoint(child->position());
    // On a scrolling axis the result is the content's coordinate minus the child's: content at y 0
    // and a child at y -300 give 300. A non-scrolling axis keeps the content's current coordinate.
    return {scroller->horizontal ? a.x - b.x : a.x, scroller->vertical ? a.y - b.y : a.y};
}

void UIExtension::SnapTo(eng::ScrollRect* scroller, eng::RectTransform* child) {
    if (!scroller || !scroller->content()) return;
    scroller->content()->set_anchoredPosition(SnapToPosition(scroller, child));
}

void UIExtension::SnapToFixedPosition(eng::ScrollRect* scroller, float fixValue, bool isVertical) {
    if (!scroller || !scroller->content()) return;
    eng::Canvas::ForceUpdateCanvases();
    eng::Vector3 p = scroller->transform()->InverseTransformPoint(scroller->content()->position());
    // Only the chosen axis takes fixValue; the other is written back from the position just
    // measured.
    scroller->content()->set_anchoredPosition(isVertical ? eng::Vector2(p.x, fixValue) : eng::Vector2(fixValue, p.y));
}

}  // namespace RKGame
