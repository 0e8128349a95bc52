#pragma once
// The double-revenue button of the main screen; its ad and countdown come with the rewarded-ad buttons.
#include "engine/Component.h"

namespace RKGame {

class DoubleRevenueButton : public eng::Component {
    ENG_TYPE(DoubleRevenueButton, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }
};

}  // namespace RKGame
