// TCounter: the Slow counting loop.
#include "core/Counter.h"

#include "core/CountingRun.h"
#include "core/Primality.h"
#include "core/PrimeList.h"
#include "core/RunState.h"

namespace arvelon::core {

void TCounter::Execute() {
    ExecuteRun(CountNow);
}

void CountNow() {
    std::uint64_t mynumber = 3;
    do {
        if (IsPrimeSlow(mynumber)) {
            ++PrimeCount;
            platform::TThread::Synchronize([mynumber] { ShowLastPrime(mynumber); });
            AddPrime(mynumber);
        }
        platform::TThread::Synchronize(ShowElapsed);
        ++mynumber;
    } while (mynumber != CountLimit && !StopRequested.load());
}

}  // namespace arvelon::core
