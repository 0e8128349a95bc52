#pragma once
// The buffs that the vehicle and the skin in use give the boss.
#include <map>

#include "engine/Component.h"

namespace RKGame {

enum class PlayerBuffType { Speed = 0, Cash = 1, Carry = 2 };

class PlayerBuffHelper : public eng::Component {
    ENG_TYPE(PlayerBuffHelper, eng::Component)

public:
    static constexpr int BaseCarryCapacity = 20;

    bool ReceivesUpdates() const override { return false; }

    std::map<PlayerBuffType, float> transportationBuff;
    std::map<PlayerBuffType, float> skinBuff;

    /// Rebuilds the buffs from the vehicle and skin in use, then the boss's carry capacity.
    void Init();
    /// Speed and cash: the product of the two multipliers (1 when absent); carry: the sum of extra items.
    float GetBuffValue(PlayerBuffType type) const;
    /// The level driver's helper's value; the neutral value without one.
    static float GetBuffValueType(PlayerBuffType type);

    /// Items the boss can carry with these buffs.
    int CarryCapacity() const { return carryCapacity_; }

private:
    int carryCapacity_ = BaseCarryCapacity;
};

}  // namespace RKGame
