// LoopDispatcher: a dispatcher without a toolkit; the thread that created it serves the calls
// whenever it pumps. Used where no Qt event loop runs (tests and benchmarks of the core).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Dispatcher.h"

namespace arvelon::platform {

class LoopDispatcher : public BlockingDispatcher {
  public:
    LoopDispatcher();
    bool IsUiThread() const override;

    // Serves queued calls until `done` holds after a call, or `timeout` has passed.
    // Returns whether `done` holds.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  protected:
    void Wake() override;

  private:
    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable woken_;
    std::uint64_t wakes_ = 0;
};

}  // namespace arvelon::platform
