// LoopDispatcher: a dispatcher without a toolkit; the thread that created it serves the calls
// whenever it pumps. Used where no Qt event loop runs (tests and benchmarks of the core).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

#include "platform/Dispatcher.h"

namespace arvelon::platform {

class LoopDispatcher : public BlockingDispatcher {
  public:
    LoopDispatcher();
    bool IsUiThread() const override;

    // Serves posted calls until `done` holds after a call, or `timeout` has passed.
    // Returns whether `done` holds.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  protected:
    void Post(std::function<void()> serve) override;

  private:
    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace arvelon::platform
