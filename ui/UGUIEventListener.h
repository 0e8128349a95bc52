#pragma once
// Small pointer helpers that form assets attach to widgets.
#include <functional>

#include "engine/Component.h"
#include "engine/ui/EventSystem.h"

namespace RKGame {

/// An event trigger that also reports a click with the clicked object.
class UGUIEventListener : public eng::EventTrigger {
    ENG_TYPE(UGUIEventListener, eng::EventTrigger)

public:
    /// The object's listener, added when it has none; null for a null object.
    static UGUIEventListener* Get(eng::GameObject* obj);

    void OnPointerClick(eng::PointerEventData& eventData) override;

    std::function<void(eng::GameObject*)> onClick;
};

/// Forwards press and release to two callbacks.
class PointerListener : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
    ENG_TYPE(PointerListener, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }

    void OnPointerDown(eng::PointerEventData& eventData) override {
        if (PointerDown) PointerDown(eventData);
    }
    void OnPointerUp(eng::PointerEventData& eventData) override {
        if (PointerUp) PointerUp(eventData);
    }

    std::function<void(eng::PointerEventData&)> PointerDown;
    std::function<void(eng::PointerEventData&)> PointerUp;
};

}  // namespace RKGame
