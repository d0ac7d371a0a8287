// CountSlow: the Slow counting loop.
#include "core/Counters.h"
#include "core/Primality.h"

namespace arvelon::core {

void CountSlow(CountingRun& run) {
    std::uint64_t candidate = 3;
    do {
        if (IsPrimeSlow(candidate)) {
            ++run.PrimeCount;
            platform::WorkerThread::RunOnUiThreadAndWait(
                [&run, candidate] { run.ShowLastPrime(candidate); });
            run.AddPrime(candidate);
        }
        platform::WorkerThread::RunOnUiThreadAndWait([&run] { run.ShowElapsed(); });
        ++candidate;
    } while (candidate != run.CountLimit && !run.StopRequested.load());
}

}  // namespace arvelon::core
