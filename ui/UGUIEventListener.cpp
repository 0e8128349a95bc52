/*
 * Adds a callback that receives the clicked object to the engine's event trigger, with Get
 * attaching the listener on first use.
 */
#include "ui/UGUIEventListener.h"

#include "engine/GameObject.h"

namespace RKGame {

UGUIEventListener* UGUIEventListener::Get(eng::GameObject* obj) {
    if (!obj) return nullptr;
    if (auto* l = obj->GetComponent<UGUIEventListener>()) return l;
    return obj->AddComponent<UGUIEventListener>();
}

void UGUIEventListener::OnPointerClick(eng::PointerEventData& eventData) {
    // The trigger's own handling runs even when onClick is empty.
    eng::EventTrigger::OnPointerClick(eventData);
    if (onClick) {
        auto callback = onClick;  // the callback may replace itself
        callback(gameObject());
    }
}

}  // namespace RKGame
