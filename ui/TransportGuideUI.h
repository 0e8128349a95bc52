#pragma once
// The picture that introduces a newly unlocked shop button; the main screen grows it in and flies it
// to the button.
#include "engine/Component.h"

namespace RKGame {

class TransportGuideUI : public eng::Component {
    ENG_TYPE(TransportGuideUI, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }
};

}  // namespace RKGame
