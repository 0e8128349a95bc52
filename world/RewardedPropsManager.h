#pragma once
// The scheduler of timed reward events. So far only the entry point the level driver calls.
#include "shell/MonoSingleton.h"

namespace RKGame {

class RewardedPropsManager : public MonoSingleton<RewardedPropsManager> {
    ENG_TYPE(RewardedPropsManager, MonoSingleton<RewardedPropsManager>)

public:
    bool ReceivesUpdates() const override { return false; }

    void Init() {}
};

}  // namespace RKGame
