// CountingRun: the start step, the stop, the workers, the end step and the kept list.
#include "core/CountingRun.h"

#include <limits>
#include <new>

#include "core/LimitText.h"
#include "core/OneByOneCount.h"
#include "core/RunFailure.h"
#include "platform/ProcessorCount.h"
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

// A worker of the run's count, holding a share of the engine and of the count.
class CountingRun::Worker final : public platform::WorkerThread {
  public:
    Worker(std::shared_ptr<CountingRun> run, std::shared_ptr<Count> count, unsigned worker)
        : WorkerThread(count->WorkerStackBytes()),
          run_(std::move(run)),
          count_(std::move(count)),
          worker_(worker) {}

  protected:
    void Run() override { run_->RunWorker(*count_, worker_); }

  private:
    const std::shared_ptr<CountingRun> run_;
    const std::shared_ptr<Count> count_;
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

// Limits up to the first candidate are answered at once: no prime lies below 2, and up to 3 the
// primes are 2 and 3 alone, the limit the last of them. Returns false when no worker is needed.
bool CountingRun::NeedsWorker(std::uint64_t limit) {
    if (limit > kFirstCandidate) {
        return true;
    }
    if (limit < kEvenPrime) {
        ShowPrimeAndCount("0", "0");
    } else {
        ShowPrimeAndCount(std::to_string(limit), std::to_string(limit - 1));
    }
    Enter(RunState::Idle);
    return false;
}

void CountingRun::Stop() {
    if (state_ != RunState::Running) {
        return;
    }
    Enter(RunState::Stopping);
    count_->Stop();
}

// The window as it was before the press, for a run whose worker could not start.
void CountingRun::UndoStart() {
    view_.SetElapsedText(ElapsedText(0, settings_.decimalSeparator));
    Enter(RunState::Idle);
    ShowSaveCommands();
}

// The workers the count asks for. A run goes on with the workers that started; if none could,
// the window is left idle and the error to the caller.
void CountingRun::StartWorkers() {
    unsigned started = 0;
    for (unsigned worker = 0; worker < count_->Workers(); ++worker) {
        liveWorkers_.fetch_add(1, std::memory_order_relaxed);
        try {
            platform::WorkerThread::StartDetached(
                std::make_unique<Worker>(shared_from_this(), count_, worker));
            ++started;
        } catch (...) {
            liveWorkers_.fetch_sub(1, std::memory_order_relaxed);
            if (started == 0) {
                UndoStart();
                throw;
            }
        }
    }
    if (count_->StartsEnded(started)) {
        FinishRun();
    }
}

// The table the Fast test of the run's numbers uses, made before any worker starts, shared by
// them read-only and counted against the memory budget with the list. Where the budget or the
// allocator refuses it, the workers run the kernels that need none: a run never fails for it.
void CountingRun::PrepareFastTable() {
    if (fastTable_) {
        bufferBytes_.fetch_sub(fastTable_->Bytes());
        fastTable_.reset();
    }
    const std::uint64_t bound = primality::FastTestTableBound(settings_.countLimit, settings_.set);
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
    WaitForThePreviousWorkers();
    count_ = MakeCount();
    StartWorkers();
}

std::shared_ptr<Count> CountingRun::MakeCount() {
    if (settings_.method == Method::Fastest) {
        return MakeFastestCount();
    }
    return std::make_shared<OneByOneCount>(settings_, primeList_, view_, dispatcher_);
}

// One worker for each processor this process may use, unless told otherwise; the window shows
// that the results come at the end while the table is made.
std::shared_ptr<Count> CountingRun::MakeFastestCount() {
    ShowLoading();
    FastestSharing sharing = sharing_;
    if (sharing.workers == 0) {
        sharing.workers = platform::UsableProcessors();
    }
    PrepareFastTable();
    return std::make_shared<FastestCount>(
        settings_, std::move(sharing),
        FastestCount::Keeping{primeList_, budget_, bufferBytes_, fastTable_.get()});
}

void CountingRun::ShowLoading() {
    view_.SetLastPrimeText(kLoadingText);
    view_.SetCountText(kLoadingText);
    view_.SetElapsedText(kLoadingText);
    view_.RepaintNow();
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
    settings_.method = request.method;
    settings_.saveList = request.saveList;
    settings_.startTime = RunClock::now();
    settings_.set = sharing_.set.value_or(primality::FastestSupportedSet());
    view_.SetElapsedText(ElapsedText(0, settings_.decimalSeparator));
    const std::uint64_t limit = ReadLimitText(request.limitText);
    // Saturating, so that the largest limit means "to the end" instead of wrapping to 0.
    settings_.endless = request.infinite || limit == kNoLimit;
    settings_.countLimit = settings_.endless ? kNoLimit : limit + 1;
    if (!request.infinite && !NeedsWorker(limit)) {
        return true;
    }
    ShowPrimeAndCount(std::to_string(kEvenPrime), std::to_string(kPrimesBeforeTheCandidates));
    StartRun();
    return true;
}

std::int64_t CountingRun::ElapsedMs() const {
    return ElapsedMilliseconds(settings_.startTime);
}

std::uint64_t CountingRun::Reached() const {
    return count_ != nullptr ? count_->Reached() : kFirstCandidate;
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
        return {.hold = {}, .explained = true};
    }
    saving_ = true;
    // The lent list keeps the engine alive until the hold ends.
    return {.hold = SaveHold({shared_from_this(), &primeList_}, [this] { saving_ = false; }),
            .explained = false};
}

void CountingRun::ShowSaveCommands() {
    view_.SetSaveCommandsEnabled(SaveAvailable());
}

void CountingRun::FinishRun() {
    const Count::Outcome outcome = count_->Result();
    if (outcome.texts) {
        view_.SetLastPrimeText(outcome.texts->lastPrime);
        view_.SetCountText(outcome.texts->count);
        view_.SetElapsedText(outcome.texts->elapsed);
    }
    saveAvailable_ = saveAvailable_ || settings_.saveList;
    listKept_ = settings_.saveList;
    const RunEnd end = DescribeEnd(outcome);
    Enter(RunState::Idle);
    ShowSaveCommands();
    view_.ShowRunEnd(end);
    if (!outcome.failure.empty()) {
        view_.ShowRunFailure(outcome.failure);
    }
}

RunEnd CountingRun::DescribeEnd(const Count::Outcome& outcome) const {
    RunEnd end;
    end.ending = !outcome.failure.empty()
                     ? RunEnding::Failed
                     : (StopRequested() ? RunEnding::Stopped : RunEnding::Completed);
    end.elapsedMs = outcome.elapsedMs;
    if (!settings_.endless) {
        end.limit = settings_.countLimit - 1;
    }
    return end;
}

void CountingRun::RunWorker(Count& count, unsigned worker) {
    const LeaveMark leaving(liveWorkers_);
    if (count.Work(worker)) {
        dispatcher_.RunOnUiThreadAndWait(finishRun_);
    }
}

}  // namespace arvelon::core
