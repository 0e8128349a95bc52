#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace eng {

/// A load that completes on a later frame (resources, scenes). Callbacks run on the main thread.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : progress_; }
    /// Runs `fn` when done (at once when already done).
    void OnCompleted(std::function<void(AsyncOperation&)> fn);
    /// Marks the operation done and runs the callbacks once.
    void Complete();
    void set_progress(float p) { progress_ = p; }

private:
    bool done_ = false;
    float progress_ = 0.0f;
    std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

}  // namespace eng
