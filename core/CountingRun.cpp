// CountingRun: the start step, the stop request and the display steps.
#include "core/CountingRun.h"

#include <atomic>
#include <limits>
#include <memory>
#include <new>
#include <thread>

#include "core/Counter.h"
#include "core/FastCounter.h"
#include "core/LimitText.h"
#include "core/PrimeList.h"
#include "core/RunState.h"
#include "platform/Dispatcher.h"
#include "platform/Thread.h"

namespace arvelon::core {

namespace {

// User-interface thread only.
RunView* view = nullptr;
std::string decimalSeparator = ".";
bool workerRunning = false;
bool saveAvailable = false;
// Set by the start step, cleared by the worker as it leaves, after its last step.
std::atomic<bool> workerAlive{false};
// Workers inside ExecuteRun, and the most there ever were at once.
std::atomic<int> executingRuns{0};
std::atomic<int> mostExecutingRuns{0};

// RunFinished is a worker's last step; the thread only has to return from it. Waiting for that
// takes microseconds and keeps two workers from ever overlapping.
void WaitForThePreviousWorker() {
    while (workerAlive.load(std::memory_order_acquire)) {
        std::this_thread::yield();
    }
}

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

RunView& View() {
    return *view;
}

void ShowPrimeAndCount(std::string_view prime, std::string_view count) {
    View().SetLastPrimeText(prime);
    View().SetCountText(count);
}

// Limits below 4 are answered at once; returns false when no worker is needed.
bool NeedsWorker(std::uint64_t limit) {
    if (limit < 2) {
        ShowPrimeAndCount("0", "0");
    } else if (limit == 2) {
        ShowPrimeAndCount("2", "1");
    } else if (limit == 3) {
        ShowPrimeAndCount("3", "2");
    } else {
        return true;
    }
    View().SetCountButtonCaption(kCountCaption);
    return false;
}

void RequestStop() {
    View().SetCountButtonCaption(kCountCaption);
    StopRequested.store(true);
    if (workerRunning) {
        View().SetCountButtonEnabled(false);
    }
}

// The window as it was before the press, for a run whose worker could not start.
void UndoStart() {
    workerAlive.store(false, std::memory_order_relaxed);
    workerRunning = false;
    View().SetElapsedText("0 s");
    View().SetCountButtonCaption(kCountCaption);
    View().SetSaveCommandsEnabled(saveAvailable);
}

// A worker that cannot start (no thread left) leaves the window idle and the error to the caller.
template <typename Worker>
void StartWorker() {
    WaitForThePreviousWorker();
    workerAlive.store(true, std::memory_order_relaxed);
    auto worker = std::make_unique<Worker>();
    worker->FreeOnTerminate = true;
    try {
        worker->Start();
    } catch (...) {
        UndoStart();
        throw;
    }
    worker.release();  // it frees itself when it ends
}

void StartRun(Method method) {
    workerRunning = true;
    View().SetSaveCommandsEnabled(false);
    LiveDisplay = method != Method::Fastest;
    if (method == Method::Slow) {
        StartWorker<TCounter>();
        return;
    }
    if (!LiveDisplay) {
        LastPrimeText = "2";
        CountText = "1";
        ElapsedText = "0 s";
        View().SetLastPrimeText(kLoadingText);
        View().SetCountText(kLoadingText);
        View().SetElapsedText(kLoadingText);
        View().RepaintNow();
    }
    StartWorker<TFastCounter>();
}

std::string FailureMessage(const std::bad_alloc&) {
    return "There is not enough memory to keep every prime found, so the count stopped after " +
           std::to_string(PrimeCount) + " primes. The list holds the primes found until then.";
}

std::string FailureMessage(const std::exception& error) {
    return std::string("The count stopped because of an error: ") + error.what();
}

}  // namespace

void AttachRunView(RunView* runView, std::string separator) {
    view = runView;
    decimalSeparator = std::move(separator);
    workerRunning = false;
    saveAvailable = false;
}

const std::string& DecimalSeparator() {
    return decimalSeparator;
}

int MostWorkersAtOnce() {
    return mostExecutingRuns.load();
}

bool WorkerRunning() {
    return workerRunning;
}

void PressCountButton(const RunRequest& request) {
    if (View().CountButtonCaption() == kStopCaption) {
        RequestStop();
        return;
    }
    if (workerRunning) {
        return;
    }
    View().SetCountButtonCaption(kStopCaption);
    StopRequested.store(false);
    SaveList = request.saveList;
    StartTime = RunClock::now();
    View().SetElapsedText("0 s");
    const std::uint64_t limit = ReadLimitText(request.limitText);
    // Saturating, so that the largest limit means "to the end" instead of wrapping to 0.
    CountLimit = request.infinite || limit == kNoLimit ? kNoLimit : limit + 1;
    PrimeCount = 0;
    if (!request.infinite && !NeedsWorker(limit)) {
        return;
    }
    PrimeCount = 1;
    ShowPrimeAndCount("2", "1");
    StartRun(request.method);
}

void StopForClose() {
    if (view != nullptr && View().CountButtonCaption() == kStopCaption) {
        RequestStop();
    }
}

void ShowLastPrime(std::uint64_t prime) {
    ShowPrimeAndCount(std::to_string(prime), std::to_string(PrimeCount));
}

void ShowElapsed() {
    View().SetElapsedText(FormatSeconds(ElapsedMilliseconds(StartTime), decimalSeparator) + " s");
}

void ShowStoredTexts() {
    View().SetLastPrimeText(LastPrimeText);
    View().SetCountText(CountText);
    View().SetElapsedText(ElapsedText);
}

void RunFinished(std::string_view failure) {
    workerRunning = false;
    saveAvailable = saveAvailable || SaveList;
    View().SetCountButtonCaption(kCountCaption);
    View().SetCountButtonEnabled(true);
    View().SetSaveCommandsEnabled(saveAvailable);
    if (!failure.empty()) {
        View().ShowRunFailure(failure);
    }
}

void ExecuteRun(void (*count)()) {
    const int executing = executingRuns.fetch_add(1) + 1;
    int most = mostExecutingRuns.load();
    while (executing > most && !mostExecutingRuns.compare_exchange_weak(most, executing)) {
    }
    struct LeaveMark {
        ~LeaveMark() {
            executingRuns.fetch_sub(1);
            workerAlive.store(false, std::memory_order_release);
        }
    } leaving;
    std::string failure;
    try {
        ClearPrimes();
        AddPrime(2);
        count();
    } catch (const platform::DispatcherClosed&) {
        throw;  // the program is ending; no window is left to report to
    } catch (const std::bad_alloc& error) {
        failure = FailureMessage(error);
    } catch (const std::exception& error) {
        failure = FailureMessage(error);
    }
    const bool storedTexts = !failure.empty() && !LiveDisplay;
    platform::TThread::Synchronize([&] {
        if (storedTexts) {
            ShowStoredTexts();
        }
        RunFinished(failure);
    });
}

}  // namespace arvelon::core
