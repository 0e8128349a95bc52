#pragma once
// Actions posted from any thread (Java callbacks, transfers) and run on the main thread, once per
// frame, by the player's dispatcher component. The game's launch makes the dispatcher (a test of the
// Java side makes its own); until one is made, posted actions wait in the queue.
#include <cstddef>
#include <functional>

#include "engine/Component.h"

namespace eng {

class MainThreadQueue {
public:
    /// Queues an action; callable from any thread.
    static void Post(std::function<void()> action);
    /// Runs, on the calling (main) thread, the actions queued before the call; an action posted
    /// meanwhile waits for the next drain. Returns how many ran.
    static size_t Drain();
    static size_t Pending();
    /// Drops what is queued (a player that ends without draining leaves nothing for the next one).
    static void Clear();
};

/// Drains the main-thread queue in its Update.
class MainThreadDispatcher : public Component {
    ENG_TYPE(MainThreadDispatcher, Component)
public:
    void Update() override;
    /// Makes the current player's dispatcher on a persistent object; an existing one is kept. Null
    /// when no player runs.
    static MainThreadDispatcher* Create();
    /// The current player's dispatcher; null before it is made, after it is destroyed or without a player.
    static MainThreadDispatcher* Current();
};

}  // namespace eng
