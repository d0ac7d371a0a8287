// LoopDispatcher: a queue of posted calls served by the owning thread.
#include "platform/LoopDispatcher.h"

namespace arvelon::platform {

// Lets a plain thread act as the user-interface thread: the constructing thread becomes the owner,
// and its PumpUntil alternates between serving calls and sleeping until Wake raises the count.
LoopDispatcher::LoopDispatcher() : owner_(std::this_thread::get_id()) {}

bool LoopDispatcher::IsUiThread() const {
    return std::this_thread::get_id() == owner_;
}

void LoopDispatcher::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    woken_.notify_one();
}

bool LoopDispatcher::PumpUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(mutex_);
            // Noted before serving, so a Wake that arrives during ServePending makes the wait
            // below return at once instead of being missed.
            seen = wakes_;
        }
        ServePending();
        if (done()) {
            return true;
        }
        std::unique_lock lock(mutex_);
        if (!woken_.wait_until(lock, deadline, [&] { return wakes_ != seen; })) {
            return done();
        }
    }
}

}  // namespace arvelon::platform
