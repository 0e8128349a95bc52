#pragma once
// A Java-side thread with its message loop (the SDK's worker, the host's UI thread): tasks posted
// from any thread run one after another on it, in the order they were posted.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace eng::java {

class JavaLooper {
public:
    explicit JavaLooper(std::string name);
    ~JavaLooper();  ///< Quit()
    JavaLooper(const JavaLooper&) = delete;
    JavaLooper& operator=(const JavaLooper&) = delete;

    /// Queues a task; false (and the task dropped) once the looper has quit.
    bool Post(std::function<void()> task);
    /// Runs what is queued, then ends and joins the thread. Safe to call more than once.
    void Quit();
    /// Blocks until every task posted before the call has run (at once on the looper's own thread).
    void WaitIdle();
    /// Nothing queued or running.
    bool Idle();
    bool IsCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    const std::string& name() const { return name_; }

private:
    void Loop();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    uint64_t posted_ = 0, done_ = 0;
    bool quitting_ = false;
    std::thread thread_;
};

}  // namespace eng::java
