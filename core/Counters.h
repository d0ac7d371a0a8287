// The counting workers: one thread each, running one counting loop for a CountingRun.
#pragma once

#include <memory>

#include "core/CountingRun.h"
#include "platform/WorkerThread.h"

namespace arvelon::core {

// A worker that runs `Count` through CountingRun::RunCount, holding a share of the run.
template <void (*Count)(CountingRun&)>
class CountingWorker final : public platform::WorkerThread {
  public:
    explicit CountingWorker(std::shared_ptr<CountingRun> run) : run_(std::move(run)) {}

  protected:
    void Run() override { run_->RunCount(Count); }

  private:
    std::shared_ptr<CountingRun> run_;
};

// Tests every integer from 3 with IsPrimeSlow; shows each prime and the time after each one.
void CountSlow(CountingRun& run);

// Tests every odd integer from 3 with IsPrimeFast. With LiveDisplay the labels follow every
// step; without it the texts are kept on the worker and shown once at the end.
void CountFast(CountingRun& run);

// The worker of the Slow method.
using SlowCounter = CountingWorker<CountSlow>;
// The worker of the Fast and Fastest methods.
using FastCounter = CountingWorker<CountFast>;

}  // namespace arvelon::core
