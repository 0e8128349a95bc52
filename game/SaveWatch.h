#pragma once
// Tells the player on the floor, in their language, when progress cannot be saved (once, until saving
// works again) and when a damaged save was kept aside; meanwhile retries the failing stores every few
// seconds. The records stay in memory throughout, so a retry that succeeds loses nothing.
#include <cstdint>

namespace RKGame {

class SaveWatch {
public:
    static constexpr int64_t RetryMillis = 5000;      ///< wall-clock time between retries of a failing store
    static constexpr int64_t NoticeGapMillis = 3500;  ///< between two notices, so each toast is read

    /// Called every frame by the lifecycle hub.
    static void Update();
    /// Forgets what was told (a new start of the game).
    static void Reset();
};

}  // namespace RKGame
