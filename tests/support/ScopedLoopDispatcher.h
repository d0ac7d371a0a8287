// ScopedLoopDispatcher: a plain-loop dispatcher for a test's or a benchmark's scope.
#pragma once

#include <chrono>

#include "platform/LoopDispatcher.h"
#include "platform/WorkerThread.h"

namespace arvelon::test {

// Served by the thread that makes it, whenever that thread pumps. Its scope ends as the program
// does: no step runs any more, a worker waiting on one is released, and every worker thread has
// left before the dispatcher goes. Call CloseAndWaitForWorkers before what the steps touch is
// destroyed; the destructor does it all the same for whoever has nothing to check.
class ScopedLoopDispatcher : public platform::LoopDispatcher {
  public:
    ScopedLoopDispatcher() = default;
    ScopedLoopDispatcher(const ScopedLoopDispatcher&) = delete;
    ScopedLoopDispatcher& operator=(const ScopedLoopDispatcher&) = delete;
    ~ScopedLoopDispatcher() override { CloseAndWaitForWorkers(); }

    // False when a worker thread is still running after `timeout`.
    bool CloseAndWaitForWorkers(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        Close();
        return platform::WorkerThread::WaitForAll(timeout);
    }
};

}  // namespace arvelon::test
