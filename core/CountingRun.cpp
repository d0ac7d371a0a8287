// CountingRun: the start step, the stop request, the display steps and the kept list.
#include "core/CountingRun.h"

#include <new>
#include <thread>

#include "core/Counters.h"
#include "core/LimitText.h"
#include "platform/Dispatcher.h"
#include "platform/WorkerThread.h"

namespace arvelon::core {

namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// The window shows the prime whose append was refused; the message tells what a save will write.
void ComposeListFull(FixedText& message, std::uint64_t primeCount, const PrimeStore& list) {
    message << "There is not enough memory to keep every prime found, so the count stopped after "
            << primeCount << " primes. ";
    if (list.empty()) {
        message << "The list of primes is empty: there was no memory for it at all.";
    } else {
        message << "The list holds the first " << std::uint64_t{list.size()} << " of them, up to "
                << list.back() << ", and can be saved.";
    }
}

void ComposeError(FixedText& message, const std::exception& error) {
    message << "The count stopped because of an error: " << error.what();
}

}  // namespace

std::shared_ptr<CountingRun> CountingRun::Create(RunView& view, std::string decimalSeparator,
                                                 ListMemory memory) {
    return std::shared_ptr<CountingRun>(new CountingRun(view, std::move(decimalSeparator), memory));
}

CountingRun::CountingRun(RunView& view, std::string decimalSeparator, const ListMemory& memory)
    : PrimeList(
          [this](std::size_t bytes) { return budget_.Allows(bytes, PrimeList.AllocatedBytes()); },
          memory.blockBytes),
      view_(view),
      decimalSeparator_(std::move(decimalSeparator)),
      budget_(memory.sources),
      finishRun_([this] { FinishRun(); }) {}

// RunFinished is a worker's last step; the thread only has to return from it. Waiting for that
// takes microseconds and keeps two workers from ever overlapping.
void CountingRun::WaitForThePreviousWorker() const {
    while (workerAlive_.load(std::memory_order_acquire)) {
        std::this_thread::yield();
    }
}

void CountingRun::Enter(RunState state) {
    state_ = state;
    view_.ShowRunState(state);
}

void CountingRun::ShowPrimeAndCount(std::string_view prime, std::string_view count) {
    view_.SetLastPrimeText(prime);
    view_.SetCountText(count);
}

// Limits below 4 are answered at once; returns false when no worker is needed.
bool CountingRun::NeedsWorker(std::uint64_t limit) {
    if (limit < 2) {
        ShowPrimeAndCount("0", "0");
    } else if (limit == 2) {
        ShowPrimeAndCount("2", "1");
    } else if (limit == 3) {
        ShowPrimeAndCount("3", "2");
    } else {
        return true;
    }
    Enter(RunState::Idle);
    return false;
}

void CountingRun::RequestStop() {
    Enter(RunState::Stopping);
    StopRequested.store(true);
}

// The window as it was before the press, for a run whose worker could not start.
void CountingRun::UndoStart() {
    workerAlive_.store(false, std::memory_order_relaxed);
    view_.SetElapsedText("0 s");
    Enter(RunState::Idle);
    ShowSaveCommands();
}

// A worker that cannot start (no thread left) leaves the window idle and the error to the caller.
template <typename Worker>
void CountingRun::StartWorker() {
    WaitForThePreviousWorker();
    workerAlive_.store(true, std::memory_order_relaxed);
    try {
        platform::WorkerThread::StartDetached(std::make_unique<Worker>(shared_from_this()));
    } catch (...) {
        UndoStart();
        throw;
    }
}

void CountingRun::StartRun(Method method) {
    ShowSaveCommands();
    LiveDisplay = method != Method::Fastest;
    if (method == Method::Slow) {
        StartWorker<SlowCounter>();
        return;
    }
    if (!LiveDisplay) {
        LastPrimeText = "2";
        CountText = "1";
        ElapsedText = "0 s";
        view_.SetLastPrimeText(kLoadingText);
        view_.SetCountText(kLoadingText);
        view_.SetElapsedText(kLoadingText);
        view_.RepaintNow();
    }
    StartWorker<FastCounter>();
}

bool CountingRun::PressCountButton(const RunRequest& request) {
    if (saving_) {
        return false;
    }
    if (state_ == RunState::Running) {
        RequestStop();
        return true;
    }
    if (state_ == RunState::Stopping) {
        return true;
    }
    Enter(RunState::Running);
    StopRequested.store(false);
    SaveList = request.saveList;
    StartTime = RunClock::now();
    view_.SetElapsedText("0 s");
    const std::uint64_t limit = ReadLimitText(request.limitText);
    // Saturating, so that the largest limit means "to the end" instead of wrapping to 0.
    CountLimit = request.infinite || limit == kNoLimit ? kNoLimit : limit + 1;
    PrimeCount = 0;
    if (!request.infinite && !NeedsWorker(limit)) {
        return true;
    }
    PrimeCount = 1;
    ShowPrimeAndCount("2", "1");
    StartRun(request.method);
    return true;
}

bool CountingRun::SaveAvailable() const {
    return saveAvailable_ && state_ == RunState::Idle;
}

bool CountingRun::BeginSave() {
    if (!SaveAvailable() || saving_) {
        return false;
    }
    saving_ = true;
    return true;
}

void CountingRun::ShowSaveCommands() {
    view_.SetSaveCommandsEnabled(SaveAvailable());
}

void CountingRun::StopForClose() {
    if (state_ == RunState::Running) {
        RequestStop();
    }
}

void CountingRun::ShowLastPrime(std::uint64_t prime) {
    ShowPrimeAndCount(std::to_string(prime), std::to_string(PrimeCount));
}

void CountingRun::ShowElapsed() {
    view_.SetElapsedText(FormatSeconds(ElapsedMilliseconds(StartTime), decimalSeparator_) + " s");
}

void CountingRun::ShowStoredTexts() {
    view_.SetLastPrimeText(LastPrimeText);
    view_.SetCountText(CountText);
    view_.SetElapsedText(ElapsedText);
}

void CountingRun::RunFinished(std::string_view failure) {
    saveAvailable_ = saveAvailable_ || SaveList;
    Enter(RunState::Idle);
    ShowSaveCommands();
    if (!failure.empty()) {
        view_.ShowRunFailure(failure);
    }
}

void CountingRun::RunCount(void (*count)(CountingRun&)) {
    struct LeaveMark {
        std::atomic<bool>& alive;
        ~LeaveMark() { alive.store(false, std::memory_order_release); }
    } leaving{workerAlive_};
    failure_.Clear();
    try {
        ClearPrimes();
        AddPrime(2);
        count(*this);
    } catch (const platform::DispatcherClosed&) {
        throw;  // the program is ending; no window is left to report to
    } catch (const std::bad_alloc&) {
        ComposeListFull(failure_, PrimeCount, PrimeList);
    } catch (const std::exception& error) {
        ComposeError(failure_, error);
    }
    platform::WorkerThread::RunOnUiThreadAndWait(finishRun_);
}

void CountingRun::FinishRun() {
    if (!failure_.empty() && !LiveDisplay) {
        ShowStoredTexts();
    }
    RunFinished(failure_.View());
}

void CountingRun::AddPrime(std::uint64_t p) {
    if (!SaveList) {
        return;
    }
    PrimeList.push_back(p);
}

}  // namespace arvelon::core
