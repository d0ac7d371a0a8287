// TCounter: the Slow counting loop.
#include "core/Counter.h"

#include "core/CountingRun.h"
#include "core/Primality.h"

namespace arvelon::core {

void TCounter::Execute() {
    run_->ExecuteRun(CountNow);
}

void CountNow(CountingRun& run) {
    std::uint64_t mynumber = 3;
    do {
        if (IsPrimeSlow(mynumber)) {
            // Raised before the hand-over, so the display step runs with this prime already
            // counted.
            ++run.PrimeCount;
            platform::WorkerThread::Synchronize([&run, mynumber] { run.ShowLastPrime(mynumber); });
            run.AddPrime(mynumber);
        }
        platform::WorkerThread::Synchronize([&run] { run.ShowElapsed(); });
        // Stepping before the comparison leaves the limit itself untested: with CountLimit 10, the
        // last candidate is 9.
        ++mynumber;
    } while (mynumber != run.CountLimit && !run.StopRequested.load());
}

}  // namespace arvelon::core
