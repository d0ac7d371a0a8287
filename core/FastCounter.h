// TFastCounter: the worker of the Fast and Fastest methods.
#pragma once

#include <memory>

#include "platform/WorkerThread.h"

namespace arvelon::core {

class CountingRun;

class TFastCounter : public platform::WorkerThread {
  public:
    explicit TFastCounter(std::shared_ptr<CountingRun> run) : run_(std::move(run)) {}

  protected:
    void Execute() override;

  private:
    std::shared_ptr<CountingRun> run_;
};

// Tests every odd integer from 3 with IsPrimeFast. With LiveDisplay the labels follow every
// step; without it the texts are kept on the worker and shown once at the end.
void FastCountNow(CountingRun& run);

}  // namespace arvelon::core
