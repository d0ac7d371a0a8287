// TFastCounter: the Fast and Fastest counting loop.
#include "core/FastCounter.h"

#include "core/CountingRun.h"
#include "core/Primality.h"
#include "core/PrimeList.h"
#include "core/RunState.h"

namespace arvelon::core {

void TFastCounter::Execute() {
    ExecuteRun(FastCountNow);
}

void FastCountNow() {
    std::uint64_t sayi = 3;
    // The text changes only when a whole millisecond has passed; until then it is reused.
    std::int64_t shownMs = -1;
    do {
        if (IsPrimeFast(sayi)) {
            ++PrimeCount;
            if (LiveDisplay) {
                platform::TThread::Synchronize([sayi] { ShowLastPrime(sayi); });
            } else {
                LastPrimeText = std::to_string(sayi);
                CountText = std::to_string(PrimeCount);
            }
            AddPrime(sayi);
        }
        if (LiveDisplay) {
            platform::TThread::Synchronize(ShowElapsed);
        } else {
            if (const std::int64_t ms = ElapsedMilliseconds(StartTime); ms != shownMs) {
                shownMs = ms;
                ElapsedText = FormatSeconds(ms, DecimalSeparator()) + " s";
            }
        }
        sayi += 2;
    } while (sayi < CountLimit && !StopRequested.load());
    if (!LiveDisplay) {
        platform::TThread::Synchronize(ShowStoredTexts);
    }
}

}  // namespace arvelon::core
