// CountFast: the Fast counting loop.
#include "core/Counters.h"
#include "primality/Primality.h"

namespace arvelon::core {

// Walks the odd numbers from 3 on the calling thread and, for each prime, waits for the display
// before keeping it.
void CountFast(CountingRun& run, const CountSettings& settings, std::uint64_t& primes) {
    std::uint64_t candidate = 3;
    // The limit is checked after the step, so 3 is tested even when countLimit is 0.
    do {
        if (primality::IsPrimeFast(candidate)) {
            ++primes;
            platform::WorkerThread::RunOnUiThreadAndWait(
                [&run, candidate, count = primes] { run.ShowLastPrime(candidate, count); });
            run.KeepPrime(candidate, settings);
        }
        platform::WorkerThread::RunOnUiThreadAndWait([&run] { run.ShowElapsed(); });
        candidate += 2;
    } while (candidate < settings.countLimit && !run.StopRequested());
}

}  // namespace arvelon::core
