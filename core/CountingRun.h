// CountingRun: the counting engine of one window: the run's state, starting and stopping a count,
// the workers and the display steps they hand to the window.
//
// Flow of a count: the count button calls PressCountButton, which settles the run's CountSettings
// and starts the engine's own workers, each with a copy of them: for Slow and Fast one worker,
// which tests its candidates one by one and hands each prime and the elapsed time to the
// user-interface thread through the dispatcher the engine was given; for Fastest one worker for
// each processor, which share a FastestCount and hand over nothing until the run ends. The last
// step of every run is FinishRun.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/FastestCount.h"
#include "core/FixedText.h"
#include "core/PrimeStore.h"
#include "core/ProgressEstimate.h"
#include "core/RunRequest.h"
#include "core/RunView.h"
#include "platform/Dispatcher.h"
#include "platform/MemoryBudget.h"
#include "primality/ReducedDivisorTable.h"

namespace arvelon::core {

inline constexpr std::string_view kLoadingText = "Loading...";

// Where the kept list learns how much memory it may take, and the size of its blocks.
struct ListMemory {
    platform::KernelSources sources;
    std::size_t blockBytes = PrimeStore::kBlockBytes;
};

// How far the running count has got, as the window reads it now and then.
struct RunProgress {
    std::int64_t elapsedMs = 0;
    // The first candidate not yet done.
    std::uint64_t reached = 0;
    // The share of its work done, 0 to 1; none for a count without end.
    std::optional<double> fraction;
    // Once the estimate has settled.
    std::optional<std::int64_t> msLeft;
};

// The engine's answer to a save command.
struct SaveStart {
    // The list to save, which stays as it is until EndSave; null when no save starts.
    std::shared_ptr<const PrimeStore> list;
    // No save starts, and the view has been told why (RunView::ShowRunFailure).
    bool explained = false;
};

// Shared ownership: the window holds the engine, and so does each worker it starts, so that a
// worker still deep in a candidate when the window goes never touches a freed engine.
//
// Every piece of the run's state is the engine's and private. The start step sets it before any
// worker starts, and each worker takes a copy of what it reads. While workers run, they alone
// change the kept list (Fastest's through its FastestCount, under its lock), and the
// user-interface thread reads what they report only in the steps they hand over, while they wait.
// The stop flag is the one value both sides touch at will.
class CountingRun : public std::enable_shared_from_this<CountingRun> {
  public:
    // An engine bound to a freshly opened window (no run, nothing to save), to the dispatcher that
    // carries its workers' steps to that window's thread, and to the user's decimal separator.
    // The kept list takes no block that `memory`'s budget refuses: the run then ends with a
    // message, as it does when memory runs out. `sharing` spreads Fastest's candidates over the
    // processors unless a test says otherwise.
    static std::shared_ptr<CountingRun> Create(RunView& view, platform::Dispatcher& dispatcher,
                                               std::string decimalSeparator, ListMemory memory = {},
                                               FastestSharing sharing = {});

    // The count button: stops the running count, or starts one as `request` says; ignored while
    // a stopped count finishes. Refused, false, while a save holds the list.
    bool PressCountButton(const RunRequest& request);
    // The one way a running count is told to stop: the count button's second press, the window
    // closing, the program ending. Each worker stops after its candidate in progress.
    void Stop();
    // Idle once the last run has ended: its closing step has run.
    RunState State() const { return state_; }
    bool StopRequested() const { return stopRequested_.load(); }

    // Where the running count stands now, from the candidate its workers have reached: the last
    // one a Slow or Fast worker tested, the top of the range Fastest has handed over in order.
    // Call it on the user-interface thread a few times a second while the run is Running; each
    // call is a reading that refines the estimate.
    RunProgress ReadProgress();

    // The primes kept by the last run, ascending from 2; read it only while no worker runs.
    const PrimeStore& KeptPrimes() const { return primeList_; }

    // Saving the list: the one place that decides whether a save may start. The save commands
    // are available once a run has kept its list, and not while a count runs; a save holds the
    // list from BeginSave to EndSave, and no count or other save starts meanwhile.
    bool SaveAvailable() const;
    // Starts a save of the list, unless the commands are not available or a save is under way.
    // A count that ran workers without keeping its list left nothing to save, while the commands
    // stay available: no save starts then either, and the view is told why.
    SaveStart BeginSave();
    void EndSave() { saving_ = false; }
    bool Saving() const { return saving_; }

  private:
    class SingleWorker;
    class FastestWorker;

    CountingRun(RunView& view, platform::Dispatcher& dispatcher, std::string decimalSeparator,
                const ListMemory& memory, FastestSharing sharing);

    void Enter(RunState state);
    // Sets the view's save commands from SaveAvailable().
    void ShowSaveCommands();
    void ShowPrimeAndCount(std::string_view prime, std::string_view count);
    bool NeedsWorker(std::uint64_t limit);
    void StartRun();
    void StartSingle();
    void StartFastest();
    void PrepareFastTable(primality::InstructionSet set);
    void WaitForThePreviousWorkers() const;
    void UndoStart();
    // The last step of every run, on the user-interface thread: Fastest's texts, then the run
    // back to Idle, the save commands restored and a failure reported.
    void FinishRun();
    RunEnd DescribeEnd(bool failed) const;

    // The Slow and Fast worker's part, on its thread: empties the list, keeps 2, tests the
    // candidates, and ends with FinishRun even when the count fails; ending allocates nothing, so
    // that a run that ran out of memory still brings the window back.
    void RunSingle(const CountSettings& settings);
    // The candidates of a Slow or Fast run one by one, counting the primes in `primes`.
    void TestOneByOne(const CountSettings& settings, std::uint64_t& primes);
    // Appends p when the run keeps its list; on std::bad_alloc the list keeps what it held.
    void KeepPrime(std::uint64_t p, const CountSettings& settings);
    // Display steps of a Slow or Fast run, on the user-interface thread.
    void ShowLastPrime(std::uint64_t prime, std::uint64_t count);
    void ShowElapsed();
    // A Fastest worker's whole part, on its own thread, at a low priority.
    void RunFastestWorker(FastestCount& count, unsigned worker);

    RunView& view_;
    platform::Dispatcher& dispatcher_;
    const platform::MemoryBudget budget_;
    const FastestSharing sharing_;
    // Bytes that Fastest's waiting segments and its table hold, counted against the budget with
    // the list.
    std::atomic<std::size_t> bufferBytes_{0};
    // The Fast test's table for the Fastest run under way or last run, made by its start step.
    std::unique_ptr<const primality::ReducedDivisorTable> fastTable_;
    PrimeStore primeList_;
    std::atomic<bool> stopRequested_{false};
    // The current run, as its start step settled it; the decimal separator is the window's.
    CountSettings settings_;
    // The first candidate a Slow or Fast worker has not yet tested, published after each one.
    std::atomic<std::uint64_t> reached_{0};
    ProgressEstimate progress_{Method::Fast, 0};
    // The Fastest run under way or last run; read by its end step.
    std::shared_ptr<FastestCount> fastest_;
    // Composed by a Slow or Fast worker when its run fails; read by the end step.
    FixedText failure_;
    // Made with the engine, so that the last hand-over needs no memory.
    const std::function<void()> finishRun_;
    RunState state_ = RunState::Idle;
    // A run has kept its list since the window opened.
    bool saveAvailable_ = false;
    // The last run that started its workers kept its list, which holds that run's primes; a press
    // answered without a worker changes neither.
    bool listKept_ = false;
    bool saving_ = false;
    // Workers started and not yet left: each leaves after its last step.
    std::atomic<int> liveWorkers_{0};
};

}  // namespace arvelon::core
