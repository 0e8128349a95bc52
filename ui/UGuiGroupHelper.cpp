/*
 * Gives a UI group's object a canvas and a raycaster, sorts the canvas by the group's depth and
 * stretches the object over its parent. SetDepth, Awake and Start each call EnsureCanvas first, so
 * whichever comes first creates what is needed.
 */
#include "ui/UGuiGroupHelper.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace RKGame {

void UGuiGroupHelper::Reflect(eng::Reflector<UGuiGroupHelper>&) {}

eng::Canvas* UGuiGroupHelper::CachedCanvas() const { return m_CachedCanvas.get(); }

void UGuiGroupHelper::EnsureCanvas() {
    // Makes repeated calls harmless: once the canvas is known, nothing is looked up or added
    // again.
    if (m_CachedCanvas) return;
    eng::GameObject* go = gameObject();
    eng::Canvas* canvas = go->GetComponent<eng::Canvas>();
    if (!canvas) canvas = go->AddComponent<eng::Canvas>();
    m_CachedCanvas = canvas;
    if (!go->GetComponent<eng::GraphicRaycaster>()) go->AddComponent<eng::GraphicRaycaster>();
}

void UGuiGroupHelper::Awake() { EnsureCanvas(); }

void UGuiGroupHelper::SetDepth(int depth) {
    m_Depth = depth;
    EnsureCanvas();  // the group may be made before this object wakes
    eng::Canvas* canvas = m_CachedCanvas.get();
    canvas->set_overrideSorting(true);
    // Depth 3 gives 30000. Forms of the group start from the same number and add their place in
    // the group.
    canvas->set_sortingOrder(DepthFactor * depth);
}

void UGuiGroupHelper::Start() {
    EnsureCanvas();
    eng::Canvas* canvas = m_CachedCanvas.get();
    canvas->set_overrideSorting(true);
    // Applies the depth stored by an earlier SetDepth, or 0 when there was none.
    canvas->set_sortingOrder(DepthFactor * m_Depth);
    if (auto* rect = dynamic_cast<eng::RectTransform*>(transform())) {
        rect->set_anchorMin({0, 0});
        rect->set_anchorMax({1, 1});
        rect->set_anchoredPosition({0, 0});
        rect->set_sizeDelta({0, 0});
    }
}

}  // namespace RKGame
