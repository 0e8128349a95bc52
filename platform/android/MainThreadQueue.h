#pragma once
// Actions posted from any thread (Java callbacks, transfers) and run on the main thread, once per
// frame, by the dispatcher component that the first user puts into the scene.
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
    /// The dispatcher of the current player, made on a persistent object on first use; null when
    /// no player runs.
    static MainThreadDispatcher* Ensure();
};

}  // namespace eng
