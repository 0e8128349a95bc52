/*
 * Frees coroutine frames and hands suspended routines to the Player. Each await_suspend passes the
 * RoutineState found in the coroutine's promise, along with what it waits for, to SetWait or
 * WaitForRoutine. The promise's `state` must therefore be set before the coroutine first awaits.
 */
#include "engine/Routine.h"

#include "engine/Player.h"
#include "engine/RoutineState.h"

namespace eng {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // Assigning over the handle would leak the frame held so far; the self-move test keeps
        // this from destroying the frame being moved.
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    RoutineState* ps = parent.promise().state;
    Player& p = Player::Get();
    RoutineHandle h = p.StartRoutine(ps->owner.get(), child, ps);
    child = {};
    if (ps->stopped) return true;  // the child stopped us; the scheduler drops this frame
    // The child may have ended inside StartRoutine. Returning false then resumes the parent at
    // once instead of leaving it waiting.
    if (!p.IsRoutineRunning(h.id)) return false;
    p.WaitForRoutine(ps, h.id);
    return true;
}

bool RoutineHandle::IsRunning() const {
    Player* p = Player::Current();
    return id != 0 && p && p->IsRoutineRunning(id);
}

void WaitForFrame::await_suspend(Routine::Handle h) const { Player::Get().SetWait(h.promise().state, WaitKind::Frame); }
void WaitSeconds::await_suspend(Routine::Handle h) const {
    Player& p = Player::Get();
    // An absolute deadline: at time 10, a wait of 1.5 resumes from 11.5 on.
    p.SetWait(h.promise().state, WaitKind::Seconds, p.time().time + seconds);
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    Player& p = Player::Get();
    p.SetWait(h.promise().state, WaitKind::RealSeconds, p.time().realtimeSinceStartup + seconds);
}
void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
    Player::Get().SetWait(h.promise().state, WaitKind::EndOfFrame);
}
void WaitFixedStep::await_suspend(Routine::Handle h) const {
    Player::Get().SetWait(h.promise().state, WaitKind::FixedStep);
}
void WaitUntil::await_suspend(Routine::Handle h) {
    Player::Get().SetWait(h.promise().state, WaitKind::Predicate, 0, std::move(pred), true);
}
void WaitWhile::await_suspend(Routine::Handle h) {
    Player::Get().SetWait(h.promise().state, WaitKind::Predicate, 0, std::move(pred), false);
}
void WaitRoutine::await_suspend(Routine::Handle h) const { Player::Get().WaitForRoutine(h.promise().state, other.id); }

}  // namespace eng
