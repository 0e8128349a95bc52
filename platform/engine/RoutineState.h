#pragma once
// Internal: the scheduler's record of one started routine.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace eng {

struct RoutineState {
    uint64_t id = 0;
    Routine::Handle handle;
    Ref<Component> owner;
    WaitKind wait = WaitKind::None;
    uint64_t waitSeq = 0;
    int64_t waitFrame = 0;
    double resumeAt = 0;
    std::function<bool()> predicate;
    bool predicateUntil = true;
    uint64_t childId = 0;   ///< the routine this one waits for
    uint64_t parentId = 0;  ///< set on a nested routine: stopping the parent stops it
    std::vector<uint64_t> waiters;
    bool running = false;
    bool stopped = false;
    bool dead = false;
};

}  // namespace eng
