#pragma once
// What the player's record asks of the level driver when the vehicle or the skin in use changes. The
// floor installs its side when it registers its types; without one (no floor) the record only saves.
#include "shell/Installable.h"

namespace RKGame {

class LevelDriverLink : public Installable<LevelDriverLink> {
public:
    virtual ~LevelDriverLink() = default;

    /// The boss takes the vehicle in use.
    virtual void ChangeTransportation() = 0;
    /// The boss is rebuilt in the skin in use.
    virtual void InitPlayer() = 0;
    /// The boss's buffs follow the vehicle and the skin in use.
    virtual void RebuildPlayerBuffs() = 0;
};

}  // namespace RKGame
