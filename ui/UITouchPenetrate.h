#pragma once
// Passes a click on its widget to the widget(s) below, so a decorative overlay does not swallow taps.
#include <algorithm>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/EventSystem.h"

namespace RKGame {

class UITouchPenetrate : public eng::Component, public eng::IPointerClickHandler {
    ENG_TYPE(UITouchPenetrate, eng::Component)

public:
    static void Reflect(eng::Reflector<UITouchPenetrate>& r);
    bool ReceivesUpdates() const override { return false; }

    void OnPointerClick(eng::PointerEventData& eventData) override { PassEvent<eng::IPointerClickHandler>(eventData); }

    /// Executes H on the objects under the event's position (topmost first, the event's own hit
    /// skipped), on each object itself only: the first one, or all with PenetrateOneLayer off.
    template <class H>
    void PassEvent(eng::PointerEventData& data);

    bool PenetrateOneLayer = true;

private:
    /// Overlays passing an event right now; stacked overlays never hand an event back and forth.
    static std::vector<eng::GameObject*>& Passing();
};

template <class H>
void UITouchPenetrate::PassEvent(eng::PointerEventData& data) {
    eng::EventSystem* es = eng::EventSystem::current();
    if (!es) return;
    std::vector<eng::RaycastResult> results;
    es->RaycastAll(data, results);
    eng::GameObject* hit = data.pointerCurrentRaycast.gameObject.get();
    auto& passing = Passing();
    passing.push_back(gameObject());
    for (auto& r : results) {
        eng::GameObject* go = r.gameObject.get();
        if (!go || go == hit) continue;
        if (std::find(passing.begin(), passing.end(), go) != passing.end()) continue;
        eng::ExecuteEvents::Execute<H>(go, data);
        if (PenetrateOneLayer) break;
    }
    passing.pop_back();
}

}  // namespace RKGame
