#pragma once
// Routines: C++20 coroutines started on a component, resumed by the frame loop.
//   eng::Routine Blink() { co_await eng::WaitSeconds(1.0f); ... co_await OtherRoutine(); }
//   auto h = StartCoroutine(Blink());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace eng {

class Component;
struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();
    Handle Release() {
        auto h = h_;
        h_ = {};
        return h;
    }

    /// `co_await Child();` runs the child on the same owner and resumes when it ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

/// Names one started routine; empty once it ended or was stopped.
struct RoutineHandle {
    uint64_t id = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
};

enum class WaitKind { None, Frame, Seconds, RealSeconds, EndOfFrame, FixedStep, Predicate, Child };

/// Resumes in the next frame, after Update.
struct WaitForFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
/// Resumes once scaled time has advanced by at least `seconds` (never in the same frame).
struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
/// As WaitSeconds, in unscaled (real) time.
struct WaitRealSeconds {
    float seconds;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
/// Resumes at the end of the current frame, after rendering.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
/// Resumes after the next fixed step's physics.
struct WaitFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
/// Resumes once `pred` holds (checked now, then each frame after Update).
struct WaitUntil {
    std::function<bool()> pred;
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
/// Resumes once `pred` no longer holds.
struct WaitWhile {
    std::function<bool()> pred;
    explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const { return !pred(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
/// Resumes once another started routine has ended (at once if it already has).
struct WaitRoutine {
    RoutineHandle other;
    explicit WaitRoutine(RoutineHandle h) : other(h) {}
    bool await_ready() const { return !other.IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace eng
