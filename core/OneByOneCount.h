// OneByOneCount: a Slow or Fast count, on one worker that hands every result to the window as it
// finds it.
//
// The worker tests the candidates in order, Slow every integer from 3 and Fast every odd one; after
// every candidate it hands the window its prime, if it found one, and the elapsed time through the
// dispatcher, and waits for each.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/Count.h"
#include "core/FixedText.h"
#include "core/RunRequest.h"
#include "core/RunView.h"
#include "platform/Dispatcher.h"

namespace arvelon::core {

class OneByOneCount final : public Count {
  public:
    // Keeps its primes in `list` when `settings` say so, and shows its steps on `view` through
    // `dispatcher`; all outlive it.
    OneByOneCount(CountSettings settings, PrimeStore& list, RunView& view,
                  platform::Dispatcher& dispatcher);

    unsigned Workers() const override { return 1; }
    std::size_t WorkerStackBytes() const override { return 0; }
    // Empties the list, keeps 2 and tests the candidates; a count that fails returns all the same,
    // composing its message without allocating, so that a run out of memory still ends.
    bool Work(unsigned worker) override;
    bool StartsEnded(unsigned) override { return false; }

    void Stop() override { stop_.store(true); }
    bool StopRequested() const override { return stop_.load(); }
    std::uint64_t Reached() const override { return reached_.load(std::memory_order_relaxed); }
    Outcome Result() const override { return {std::nullopt, failure_.View(), shownMs_}; }

  private:
    void TestAll(std::uint64_t& primes);
    bool IsPrime(std::uint64_t candidate) const;
    // Appends p when the count keeps its list; on std::bad_alloc the list keeps what it held.
    void Keep(std::uint64_t p);
    // Display steps, on the user-interface thread.
    void ShowLastPrime(std::uint64_t prime, std::uint64_t count);
    void ShowElapsed();

    const CountSettings settings_;
    PrimeStore& list_;
    RunView& view_;
    platform::Dispatcher& dispatcher_;
    std::atomic<bool> stop_{false};
    // The first candidate not yet tested, published after each one.
    std::atomic<std::uint64_t> reached_{kFirstCandidate};
    FixedText failure_;
    // The time the last display step showed; written and read on the user-interface thread.
    std::int64_t shownMs_ = 0;
};

}  // namespace arvelon::core
