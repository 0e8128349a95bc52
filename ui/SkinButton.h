#pragma once
// The skin-shop button of the main screen. Its shop comes with the skin shop; for now it keeps its
// pointing hand's state.
#include "engine/Component.h"

namespace RKGame {

class SkinButton : public eng::Component {
    ENG_TYPE(SkinButton, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }

    virtual void RefreshState() {}
    /// Starts the pointing hand.
    virtual void ShowGuide() { guideShowing = true; }
    bool IsGuideShowing() const { return guideShowing; }

protected:
    bool guideShowing = false;
};

}  // namespace RKGame
