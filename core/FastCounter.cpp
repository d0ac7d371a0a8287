// TFastCounter: the Fast and Fastest counting loop.
#include "core/FastCounter.h"

#include "core/CountingRun.h"
#include "core/Primality.h"

namespace arvelon::core {

void TFastCounter::Execute() {
    run_->ExecuteRun(FastCountNow);
}

void FastCountNow(CountingRun& run) {
    std::uint64_t sayi = 3;
    // The text changes only when a whole millisecond has passed; until then it is reused.
    std::int64_t shownMs = -1;
    ElapsedMillisecondsReader elapsed(run.StartTime);
    do {
        if (IsPrimeFast(sayi)) {
            ++run.PrimeCount;
            if (run.LiveDisplay) {
                platform::WorkerThread::Synchronize([&run, sayi] { run.ShowLastPrime(sayi); });
            } else {
                run.LastPrimeText = std::to_string(sayi);
                run.CountText = std::to_string(run.PrimeCount);
            }
            run.AddPrime(sayi);
        }
        if (run.LiveDisplay) {
            platform::WorkerThread::Synchronize([&run] { run.ShowElapsed(); });
        } else {
            if (const std::int64_t ms = elapsed.Read(); ms != shownMs) {
                shownMs = ms;
                run.ElapsedText = FormatSeconds(ms, run.DecimalSeparator()) + " s";
            }
        }
        sayi += 2;
    } while (sayi < run.CountLimit && !run.StopRequested.load());
    if (!run.LiveDisplay) {
        platform::WorkerThread::Synchronize([&run] { run.ShowStoredTexts(); });
    }
}

}  // namespace arvelon::core
