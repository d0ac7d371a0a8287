// The counting workers: threads that run a count for a CountingRun.
#pragma once

#include <cstdint>
#include <memory>

#include "core/CountingRun.h"
#include "core/FastestCount.h"
#include "platform/WorkerThread.h"

namespace arvelon::core {

// Tests every integer from 3 with IsPrimeSlow; shows each prime and the time after each one.
void CountSlow(CountingRun& run, const CountSettings& settings, std::uint64_t& primes);

// Tests every odd integer from 3 with IsPrimeFast; shows each prime and the time after each one.
void CountFast(CountingRun& run, const CountSettings& settings, std::uint64_t& primes);

// The one worker of a Slow or Fast run, with its copy of the run's request, holding a share of
// the run.
class SingleCounter final : public platform::WorkerThread {
  public:
    SingleCounter(std::shared_ptr<CountingRun> run, Method method, CountSettings settings)
        : run_(std::move(run)),
          count_(method == Method::Slow ? CountSlow : CountFast),
          settings_(std::move(settings)) {}

  protected:
    void Run() override { run_->RunSingle(count_, settings_); }

  private:
    std::shared_ptr<CountingRun> run_;
    CountingRun::CountLoop count_;
    CountSettings settings_;
};

// One of the workers of a Fastest run, holding a share of the run and of its FastestCount.
class FastestWorker final : public platform::WorkerThread {
  public:
    FastestWorker(std::shared_ptr<CountingRun> run, std::shared_ptr<FastestCount> count,
                  unsigned worker)
        : run_(std::move(run)), count_(std::move(count)), worker_(worker) {}

  protected:
    void Run() override { run_->RunFastestWorker(*count_, worker_); }

  private:
    std::shared_ptr<CountingRun> run_;
    std::shared_ptr<FastestCount> count_;
    unsigned worker_;
};

}  // namespace arvelon::core
