// TCounter: the worker of the Slow method.
#pragma once

#include <memory>

#include "platform/WorkerThread.h"

namespace arvelon::core {

class CountingRun;

class TCounter : public platform::WorkerThread {
  public:
    explicit TCounter(std::shared_ptr<CountingRun> run) : run_(std::move(run)) {}

  protected:
    void Execute() override;

  private:
    std::shared_ptr<CountingRun> run_;
};

// Tests every integer from 3 with IsPrimeSlow; shows each prime and the time after each one.
void CountNow(CountingRun& run);

}  // namespace arvelon::core
