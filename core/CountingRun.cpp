// CountingRun: the start step, the stop, the workers, the display steps and the kept list.
#include "core/CountingRun.h"

#include <limits>
#include <new>

#include "core/LimitText.h"
#include "core/RunFailure.h"
#include "platform/ProcessorCount.h"
#include "platform/ThreadPriority.h"
#include "platform/WorkerThread.h"
#include "primality/Primality.h"

namespace arvelon::core {

namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// A worker's count of the engine's live workers, given back when it leaves: after its last step,
// so that the next run's workers never overlap it.
class LeaveMark {
  public:
    explicit LeaveMark(std::atomic<int>& live) : live_(live) {}
    LeaveMark(const LeaveMark&) = delete;
    LeaveMark& operator=(const LeaveMark&) = delete;
    ~LeaveMark() {
        live_.fetch_sub(1, std::memory_order_release);
        live_.notify_all();
    }

  private:
    std::atomic<int>& live_;
};

}  // namespace

// The one worker of a Slow or Fast run, with its copy of the run's settings, holding a share of
// the engine.
class CountingRun::SingleWorker final : public platform::WorkerThread {
  public:
    SingleWorker(std::shared_ptr<CountingRun> run, CountSettings settings)
        : run_(std::move(run)), settings_(std::move(settings)) {}

  protected:
    void Run() override { run_->RunSingle(settings_); }

  private:
    const std::shared_ptr<CountingRun> run_;
    const CountSettings settings_;
};

// One of the workers of a Fastest run, holding a share of the engine and of the run's
// FastestCount, which holds its copy of the settings.
//
// Its stack: a run starts one a processor, each with its stack mapped whole from the start, so
// 64 default stacks of 8 MiB would take 512 MiB of address space. Measured as the pages of its
// stack a worker had touched (mincore), at the end of each of its segments over every
// instruction set an AVX-512 processor runs from 3 up to past 2^47, and as it left with its
// allocations failing from every point in turn, the deepest was 16 KiB (24 KiB under ASan), the
// thread's TLS, the unwinding of a failure and the lazy binding of library calls included;
// 256 KiB leaves ten times that.
class CountingRun::FastestWorker final : public platform::WorkerThread {
  public:
    static constexpr std::size_t kStackBytes = std::size_t{256} << 10;

    FastestWorker(std::shared_ptr<CountingRun> run, std::shared_ptr<FastestCount> count,
                  unsigned worker)
        : WorkerThread(kStackBytes),
          run_(std::move(run)),
          count_(std::move(count)),
          worker_(worker) {}

  protected:
    void Run() override { run_->RunFastestWorker(*count_, worker_); }

  private:
    const std::shared_ptr<CountingRun> run_;
    const std::shared_ptr<FastestCount> count_;
    const unsigned worker_;
};

std::shared_ptr<CountingRun> CountingRun::Create(RunView& view, platform::Dispatcher& dispatcher,
                                                 std::string decimalSeparator, ListMemory memory,
                                                 FastestSharing sharing) {
    return std::shared_ptr<CountingRun>(
        new CountingRun(view, dispatcher, std::move(decimalSeparator), memory, std::move(sharing)));
}

CountingRun::CountingRun(RunView& view, platform::Dispatcher& dispatcher,
                         std::string decimalSeparator, const ListMemory& memory,
                         FastestSharing sharing)
    : view_(view),
      dispatcher_(dispatcher),
      budget_(memory.sources),
      sharing_(std::move(sharing)),
      primeList_(
          [this](std::size_t bytes) {
              return budget_.Allows(bytes, primeList_.AllocatedBytes() + bufferBytes_.load());
          },
          memory.blockBytes),
      finishRun_([this] { FinishRun(); }) {
    settings_.decimalSeparator = std::move(decimalSeparator);
}

// A run's last step comes before its workers have returned; waiting for that takes microseconds
// and keeps the workers of two runs from ever overlapping. The wait sleeps: the workers run at a
// lower priority, and a thread spinning here would keep them from leaving.
void CountingRun::WaitForThePreviousWorkers() const {
    for (int live = liveWorkers_.load(std::memory_order_acquire); live != 0;
         live = liveWorkers_.load(std::memory_order_acquire)) {
        liveWorkers_.wait(live, std::memory_order_acquire);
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

void CountingRun::Stop() {
    if (state_ != RunState::Running) {
        return;
    }
    Enter(RunState::Stopping);
    stopRequested_.store(true);
    if (settings_.method == Method::Fastest) {
        fastest_->Wake();
    }
}

// The window as it was before the press, for a run whose worker could not start.
void CountingRun::UndoStart() {
    view_.SetElapsedText("0 s");
    Enter(RunState::Idle);
    ShowSaveCommands();
}

// A worker that cannot start (no thread left) leaves the window idle and the error to the caller.
void CountingRun::StartSingle() {
    WaitForThePreviousWorkers();
    liveWorkers_.store(1, std::memory_order_relaxed);
    try {
        platform::WorkerThread::StartDetached(
            std::make_unique<SingleWorker>(shared_from_this(), settings_));
    } catch (...) {
        liveWorkers_.store(0, std::memory_order_relaxed);
        UndoStart();
        throw;
    }
}

// One worker for each processor this process may use, unless told otherwise. A run goes on with
// the workers that started; if none could, the window is left idle and the error to the caller.
void CountingRun::StartFastest() {
    WaitForThePreviousWorkers();
    FastestSharing sharing = sharing_;
    if (sharing.workers == 0) {
        sharing.workers = platform::UsableProcessors();
    }
    if (!sharing.set) {
        sharing.set = primality::FastestSupportedSet();
    }
    PrepareFastTable(*sharing.set);
    fastest_ = std::make_shared<FastestCount>(
        settings_, sharing, stopRequested_,
        FastestCount::Keeping{primeList_, budget_, bufferBytes_, fastTable_.get()});
    unsigned started = 0;
    for (unsigned worker = 0; worker < sharing.workers; ++worker) {
        liveWorkers_.fetch_add(1, std::memory_order_relaxed);
        try {
            platform::WorkerThread::StartDetached(
                std::make_unique<FastestWorker>(shared_from_this(), fastest_, worker));
            ++started;
        } catch (...) {
            liveWorkers_.fetch_sub(1, std::memory_order_relaxed);
            if (started == 0) {
                UndoStart();
                throw;
            }
        }
    }
    if (fastest_->StartsEnded(started)) {
        FinishRun();
    }
}

// The table the Fast test of the run's numbers uses, made before any worker starts, shared by
// them read-only and counted against the memory budget with the list. Where the budget or the
// allocator refuses it, the workers run the kernels that need none: a run never fails for it.
void CountingRun::PrepareFastTable(primality::InstructionSet set) {
    if (fastTable_) {
        bufferBytes_.fetch_sub(fastTable_->Bytes());
        fastTable_.reset();
    }
    const std::uint64_t bound = primality::FastTestTableBound(settings_.countLimit, set);
    if (bound == 0) {
        return;
    }
    const std::size_t bytes = primality::ReducedDivisorTable::BytesFor(bound);
    if (!budget_.Allows(bytes, primeList_.AllocatedBytes() + bufferBytes_.load())) {
        return;
    }
    try {
        fastTable_ = std::make_unique<const primality::ReducedDivisorTable>(bound);
        bufferBytes_.fetch_add(bytes);
    } catch (const std::bad_alloc&) {
    }
}

void CountingRun::StartRun() {
    ShowSaveCommands();
    if (settings_.method != Method::Fastest) {
        StartSingle();
        return;
    }
    view_.SetLastPrimeText(kLoadingText);
    view_.SetCountText(kLoadingText);
    view_.SetElapsedText(kLoadingText);
    view_.RepaintNow();
    StartFastest();
}

bool CountingRun::PressCountButton(const RunRequest& request) {
    if (saving_) {
        return false;
    }
    if (state_ == RunState::Running) {
        Stop();
        return true;
    }
    if (state_ == RunState::Stopping) {
        return true;
    }
    Enter(RunState::Running);
    stopRequested_.store(false);
    settings_.method = request.method;
    settings_.saveList = request.saveList;
    settings_.startTime = RunClock::now();
    view_.SetElapsedText("0 s");
    const std::uint64_t limit = ReadLimitText(request.limitText);
    // Saturating, so that the largest limit means "to the end" instead of wrapping to 0.
    settings_.countLimit = request.infinite || limit == kNoLimit ? kNoLimit : limit + 1;
    if (!request.infinite && !NeedsWorker(limit)) {
        return true;
    }
    ShowPrimeAndCount("2", "1");
    progress_ = ProgressEstimate(settings_.method, settings_.countLimit);
    reached_.store(kFirstCandidate, std::memory_order_relaxed);
    StartRun();
    return true;
}

RunProgress CountingRun::ReadProgress() {
    const std::int64_t elapsedMs = ElapsedMilliseconds(settings_.startTime);
    const std::uint64_t reached =
        settings_.method != Method::Fastest
            ? reached_.load(std::memory_order_relaxed)
            : (fastest_ != nullptr ? fastest_->Frontier() : kFirstCandidate);
    progress_.Add(elapsedMs, reached);
    return {elapsedMs, reached, progress_.Fraction(), progress_.MillisecondsLeft()};
}

bool CountingRun::SaveAvailable() const {
    return saveAvailable_ && state_ == RunState::Idle;
}

SaveStart CountingRun::BeginSave() {
    if (!SaveAvailable() || saving_) {
        return {};
    }
    if (!listKept_) {
        view_.ShowRunFailure(kNoListKept);
        return {.list = nullptr, .explained = true};
    }
    saving_ = true;
    return {.list = {shared_from_this(), &primeList_}, .explained = false};
}

void CountingRun::ShowSaveCommands() {
    view_.SetSaveCommandsEnabled(SaveAvailable());
}

void CountingRun::ShowLastPrime(std::uint64_t prime, std::uint64_t count) {
    ShowPrimeAndCount(std::to_string(prime), std::to_string(count));
}

void CountingRun::ShowElapsed() {
    view_.SetElapsedText(
        FormatSeconds(ElapsedMilliseconds(settings_.startTime), settings_.decimalSeparator) + " s");
}

void CountingRun::FinishRun() {
    std::string_view failure = failure_.View();
    if (settings_.method == Method::Fastest) {
        const FastestCount::Result& result = fastest_->Outcome();
        view_.SetLastPrimeText(result.lastPrime.View());
        view_.SetCountText(result.count.View());
        view_.SetElapsedText(result.elapsed.View());
        failure = result.failure.View();
    }
    saveAvailable_ = saveAvailable_ || settings_.saveList;
    listKept_ = settings_.saveList;
    const RunEnd end = DescribeEnd(!failure.empty());
    Enter(RunState::Idle);
    ShowSaveCommands();
    view_.ShowRunEnd(end);
    if (!failure.empty()) {
        view_.ShowRunFailure(failure);
    }
}

RunEnd CountingRun::DescribeEnd(bool failed) const {
    RunEnd end;
    end.ending =
        failed ? RunEnding::Failed : (StopRequested() ? RunEnding::Stopped : RunEnding::Completed);
    end.elapsedMs = ElapsedMilliseconds(settings_.startTime);
    if (settings_.countLimit != kNoLimit) {
        end.limit = settings_.countLimit - 1;
    }
    return end;
}

void CountingRun::RunSingle(const CountSettings& settings) {
    const LeaveMark leaving(liveWorkers_);
    failure_.Clear();
    std::uint64_t primes = 1;
    try {
        primeList_.clear();
        KeepPrime(2, settings);
        TestOneByOne(settings, primes);
    } catch (const platform::DispatcherClosed&) {
        throw;  // the program is ending; no window is left to report to
    } catch (const std::bad_alloc&) {
        ComposeListFull(failure_, primes, primeList_);
    } catch (const std::exception& error) {
        ComposeError(failure_, error);
    }
    dispatcher_.RunOnUiThreadAndWait(finishRun_);
}

// Slow tests every integer from 3 with IsPrimeSlow and ends when the next candidate is the limit;
// Fast tests every odd integer from 3 with IsPrimeFast and ends once the next one is past it.
// After every candidate the worker hands the window its prime, if it found one, and the elapsed
// time, and waits for each.
void CountingRun::TestOneByOne(const CountSettings& settings, std::uint64_t& primes) {
    const bool slow = settings.method == Method::Slow;
    std::uint64_t candidate = kFirstCandidate;
    do {
        if (slow ? primality::IsPrimeSlow(candidate) : primality::IsPrimeFast(candidate)) {
            ++primes;
            dispatcher_.RunOnUiThreadAndWait(
                [this, candidate, count = primes] { ShowLastPrime(candidate, count); });
            KeepPrime(candidate, settings);
        }
        dispatcher_.RunOnUiThreadAndWait([this] { ShowElapsed(); });
        candidate += slow ? 1 : 2;
        reached_.store(candidate, std::memory_order_relaxed);
    } while ((slow ? candidate != settings.countLimit : candidate < settings.countLimit) &&
             !StopRequested());
}

void CountingRun::RunFastestWorker(FastestCount& count, unsigned worker) {
    const LeaveMark leaving(liveWorkers_);
    platform::LowerThisThreadPriority();
    if (count.Work(worker)) {
        dispatcher_.RunOnUiThreadAndWait(finishRun_);
    }
}

void CountingRun::KeepPrime(std::uint64_t p, const CountSettings& settings) {
    if (settings.saveList) {
        primeList_.push_back(p);
    }
}

}  // namespace arvelon::core
