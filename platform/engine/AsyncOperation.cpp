/*
 * Callbacks wait here until Complete runs them in registration order.
 */
#include "engine/AsyncOperation.h"

namespace eng {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (done_)
        fn(*this);
    else
        callbacks_.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
    if (done_) return;
    // Set first, so a callback registered during the loop runs at once.
    done_ = true;
    auto callbacks = std::move(callbacks_);
    for (auto& cb : callbacks) cb(*this);
}

}  // namespace eng
