#pragma once
// The vehicle-shop button of the main screen. Its shop and badge come with the vehicle shop; for now
// it keeps its pointing hand's state.
#include "engine/Component.h"

namespace RKGame {

class TransportButton : public eng::Component {
    ENG_TYPE(TransportButton, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }

    /// Re-reads whether the pointing hand and the new-vehicle badge show.
    virtual void RefreshState() {}
    /// Starts the pointing hand.
    virtual void ShowGuide() { guideShowing = true; }
    bool IsGuideShowing() const { return guideShowing; }

protected:
    bool guideShowing = false;
};

}  // namespace RKGame
