#pragma once
// Per-frame animations for canvas groups and sliders, and scroll snapping.
#include <functional>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/ui/RectTransform.h"

namespace gf {
class UIComponent;
}

namespace eng {
class CanvasGroup;
class ScrollRect;
class Slider;
}  // namespace eng

namespace RKGame {

struct DialogParams;

class UIExtension {
public:
    /// Moves the group's alpha linearly to `alpha` over `duration` seconds of game time, ending on it
    /// exactly; a duration of 0 or less sets it at once. Start it on the component that owns it.
    static eng::Routine FadeToAlpha(eng::CanvasGroup* canvasGroup, float alpha, float duration);
    /// The same on a slider's value.
    static eng::Routine SmoothValue(eng::Slider* slider, float value, float duration);

    /// A generic dialog: while the current procedure uses native dialogs it is confirmed at once;
    /// elsewhere nothing is shown.
    static void OpenDialog(gf::UIComponent* ui, const DialogParams& dialogParams);
    /// Confirms at once: OnClickConfirm, when set, with UserData.
    static void OpenNativeDialog(const DialogParams& dialogParams);

    static void SnapTo(eng::ScrollRect* scroller, eng::RectTransform* child);
    /// The content position that brings `child` to the scroller's origin along the scrolling axes.
    static eng::Vector2 SnapToPosition(eng::ScrollRect* scroller, eng::RectTransform* child);
    static void SnapToFixedPosition(eng::ScrollRect* scroller, float fixValue, bool isVertical);

    /// `action` with the T of `transform` when it has one, then for every rectangle child, depth first.
    template <class T>
    static void DoWithChildren(eng::RectTransform* transform, const std::function<void(T*)>& action) {
        if (!transform || !action) return;
        if (T* c = transform->gameObject()->GetComponent<T>()) action(c);
        for (int i = 0; i < transform->childCount(); ++i)
            if (auto* child = dynamic_cast<eng::RectTransform*>(transform->GetChild(i)))
                DoWithChildren<T>(child, action);
    }
};

}  // namespace RKGame
