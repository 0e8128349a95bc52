#pragma once
// The boss, the player's character. Only what the screens reach for exists so far.
#include "engine/Component.h"

namespace RKGame {

class Boss : public eng::Component {
    ENG_TYPE(Boss, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }

    /// Drops everything carried.
    void ClearItems() {}
    /// Carries without a capacity limit while the endless-stack event runs.
    void EnterInfiniteStackMode() {}
};

}  // namespace RKGame
