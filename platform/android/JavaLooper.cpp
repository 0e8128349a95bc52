/*
 * Runs posted tasks one at a time on a thread of its own. Post appends to the queue and wakes
 * Loop, which takes tasks from the front and runs them with the mutex released, so a task may
 * itself post. The posted and done counts, guarded by that mutex, tell WaitIdle when earlier tasks
 * have finished. Quit refuses new tasks but lets the queue drain.
 */
#include "android/JavaLooper.h"

#include "android/JavaValue.h"
#include "engine/Log.h"

namespace eng::java {

JavaLooper::JavaLooper(std::string name) : name_(std::move(name)) {
    thread_ = std::thread([this] { Loop(); });
}

JavaLooper::~JavaLooper() { Quit(); }

bool JavaLooper::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (quitting_) return false;
        tasks_.push_back(std::move(task));
        ++posted_;
    }
    wake_.notify_one();
    return true;
}

void JavaLooper::Quit() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
    }
    wake_.notify_one();
    // A thread cannot join itself, so a Quit from within a task only sets the flag.
    if (thread_.joinable() && !IsCurrentThread()) thread_.join();
}

void JavaLooper::WaitIdle() {
    if (IsCurrentThread()) return;
    std::unique_lock lock(mutex_);
    uint64_t target = posted_;
    idle_.wait(lock, [&] { return done_ >= target; });
}

bool JavaLooper::Idle() {
    std::lock_guard lock(mutex_);
    return done_ >= posted_;
}

void JavaLooper::Loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !tasks_.empty() || quitting_; });
            if (tasks_.empty()) break;  // quitting, and everything queued has run
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            task();
        } catch (const JavaThrowable& t) {
            Debug::LogError("Uncaught exception in thread \"" + name_ + "\": " + t.what());
        } catch (const std::exception& e) {
            Debug::LogError("Uncaught exception in thread \"" + name_ + "\": " + e.what());
        }
        {
            std::lock_guard lock(mutex_);
            // A task that threw one of the caught exceptions counts as done too; otherwise
            // WaitIdle would wait for it forever.
            ++done_;
        }
        idle_.notify_all();
    }
    std::lock_guard lock(mutex_);
    done_ = posted_;
    idle_.notify_all();
}

}  // namespace eng::java
