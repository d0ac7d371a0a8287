// LoopDispatcher: a queue of posted calls served by the owning thread.
#include "platform/LoopDispatcher.h"

namespace arvelon::platform {

LoopDispatcher::LoopDispatcher() : owner_(std::this_thread::get_id()) {}

bool LoopDispatcher::IsUiThread() const {
    return std::this_thread::get_id() == owner_;
}

void LoopDispatcher::Post(std::function<void()> serve) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(serve));
    }
    posted_.notify_one();
}

bool LoopDispatcher::PumpUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        std::function<void()> next;
        {
            std::unique_lock lock(mutex_);
            if (!posted_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) {
                return done();
            }
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        next();
    }
    return true;
}

}  // namespace arvelon::platform
