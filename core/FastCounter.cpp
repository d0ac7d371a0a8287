// CountFast: the Fast and Fastest counting loop.
#include "core/Counters.h"
#include "core/Primality.h"

namespace arvelon::core {

void CountFast(CountingRun& run) {
    std::uint64_t candidate = 3;
    // The text changes only when a whole millisecond has passed; until then it is reused.
    std::int64_t shownMs = -1;
    ElapsedMillisecondsReader elapsed(run.StartTime);
    do {
        if (IsPrimeFast(candidate)) {
            ++run.PrimeCount;
            if (run.LiveDisplay) {
                platform::WorkerThread::RunOnUiThreadAndWait(
                    [&run, candidate] { run.ShowLastPrime(candidate); });
            } else {
                run.LastPrimeText = std::to_string(candidate);
                run.CountText = std::to_string(run.PrimeCount);
            }
            run.AddPrime(candidate);
        }
        if (run.LiveDisplay) {
            platform::WorkerThread::RunOnUiThreadAndWait([&run] { run.ShowElapsed(); });
        } else {
            if (const std::int64_t ms = elapsed.Read(); ms != shownMs) {
                shownMs = ms;
                run.ElapsedText = FormatSeconds(ms, run.DecimalSeparator()) + " s";
            }
        }
        candidate += 2;
    } while (candidate < run.CountLimit && !run.StopRequested.load());
    if (!run.LiveDisplay) {
        platform::WorkerThread::RunOnUiThreadAndWait([&run] { run.ShowStoredTexts(); });
    }
}

}  // namespace arvelon::core
