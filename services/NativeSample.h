#pragma once
// Calls to the host activity's notification side. Only the start-up's call exists so far.
#include "shell/Singleton.h"

namespace RKGame {

class NativeSample : public Singleton<NativeSample> {
public:
    /// Records whether the player allows notifications; the host has nothing to record yet.
    void recordIfNotificationIsOn() {}
};

}  // namespace RKGame
