// CountSlow: the Slow counting loop.
#include "core/Counters.h"
#include "primality/Primality.h"

namespace arvelon::core {

// Tests every number from 3 upwards, even ones included, and waits for the user-interface thread
// after each candidate before going on.
void CountSlow(CountingRun& run, const CountSettings& settings, std::uint64_t& primes) {
    std::uint64_t candidate = 3;
    // The limit is compared only after a candidate is tested and raised, so it must be above 3: a
    // limit of 4 tests 3 alone.
    do {
        if (primality::IsPrimeSlow(candidate)) {
            ++primes;
            platform::WorkerThread::RunOnUiThreadAndWait(
                [&run, candidate, count = primes] { run.ShowLastPrime(candidate, count); });
            run.KeepPrime(candidate, settings);
        }
        platform::WorkerThread::RunOnUiThreadAndWait([&run] { run.ShowElapsed(); });
        ++candidate;
    } while (candidate != settings.countLimit && !run.StopRequested());
}

}  // namespace arvelon::core
