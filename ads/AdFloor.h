#pragma once
// What the ads ask of the floor they cover: the boss stops walking when an ad takes the screen, and
// the interstitial gate reads the floor being played. The floor installs its side when it registers
// its types; without one the boss is left alone and the gate reads the player's record.
#include <optional>

#include "shell/Installable.h"

namespace RKGame {

class AdFloor : public Installable<AdFloor> {
public:
    virtual ~AdFloor() = default;

    virtual void StopBossMoving() = 0;
    /// The "Level" row id of the floor being played; none while no floor is.
    virtual std::optional<int> CurrentLevel() const = 0;

    /// Stops the boss through the installed floor, if any.
    static void StopBoss() {
        if (AdFloor* floor = Installed()) floor->StopBossMoving();
    }
};

}  // namespace RKGame
