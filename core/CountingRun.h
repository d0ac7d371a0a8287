// CountingRun: the counting engine of one window: the run's state, starting and stopping a count,
// the workers and the last step of every run.
//
// Flow of a count: the count button calls PressCountButton, which settles the run's CountSettings,
// makes the run's Count for its method (OneByOneCount for Slow and Fast, FastestCount for Fastest)
// and starts the workers that count asks for, each holding a share of it. The last step of every
// run is FinishRun, which shows the count's outcome.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Count.h"
#include "core/FastestCount.h"
#include "core/PrimeStore.h"
#include "core/RunRequest.h"
#include "core/RunView.h"
#include "core/SaveHold.h"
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

// The engine's answer to a save command.
struct SaveStart {
    // Lends the list to save; lends none when no save starts.
    SaveHold hold;
    // No save starts, and the view has been told why (RunView::ShowRunFailure).
    bool explained = false;
};

// Shared ownership: the window holds the engine, and so does each worker it starts, so that a
// worker still deep in a candidate when the window goes never touches a freed engine.
//
// Every piece of the run's state is the engine's and private. The start step sets it before any
// worker starts, and each count takes a copy of the settings. While workers run, they alone
// change the kept list (Fastest's through its FastestCount, under its lock), and the
// user-interface thread reads what they report only in the steps they hand over, while they wait.
// The count's stop flag and the candidate it has reached are the values both sides touch at will.
class CountingRun : public std::enable_shared_from_this<CountingRun> {
  public:
    // An engine bound to a freshly opened window (no run, nothing to save), to the dispatcher that
    // carries its workers' steps to that window's thread, and to the user's decimal separator.
    // The kept list takes no block that `memory`'s budget refuses: the run then ends with a
    // message, as it does when memory runs out. `sharing` spreads Fastest's candidates over the
    // processors, and tests on the fastest set, unless a test says otherwise.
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
    bool StopRequested() const { return count_ != nullptr && count_->StopRequested(); }

    // The last run as its press settled it.
    const CountSettings& Settings() const { return settings_; }
    // Where the running count stands, for the window's readings of its progress: the time since
    // its press, and the first candidate above the range its workers have done (the last one a
    // Slow or Fast worker tested, the top of the range Fastest has handed over in order).
    std::int64_t ElapsedMs() const;
    std::uint64_t Reached() const;

    // The primes kept by the last run, ascending from 2; read it only while no worker runs.
    const PrimeStore& KeptPrimes() const { return primeList_; }

    // Saving the list: the one place that decides whether a save may start. The save commands
    // are available once a run has kept its list, and not while a count runs; a save holds the
    // list while its SaveHold lasts, and no count or other save starts meanwhile.
    bool SaveAvailable() const;
    // Starts a save of the list, unless the commands are not available or a save is under way.
    // A count that ran workers without keeping its list left nothing to save, while the commands
    // stay available: no save starts then either, and the view is told why.
    SaveStart BeginSave();
    bool Saving() const { return saving_; }

  private:
    class Worker;

    CountingRun(RunView& view, platform::Dispatcher& dispatcher, std::string decimalSeparator,
                const ListMemory& memory, FastestSharing sharing);

    void Enter(RunState state);
    // Sets the view's save commands from SaveAvailable().
    void ShowSaveCommands();
    void ShowPrimeAndCount(std::string_view prime, std::string_view count);
    void ShowLoading();
    bool NeedsWorker(std::uint64_t limit);
    void StartRun();
    std::shared_ptr<Count> MakeCount();
    std::shared_ptr<Count> MakeFastestCount();
    void StartWorkers();
    void PrepareFastTable();
    void WaitForThePreviousWorkers() const;
    void UndoStart();
    // The last step of every run, on the user-interface thread: the count's texts, if it shows
    // them at its end, then the run back to Idle, the save commands restored and a failure
    // reported.
    void FinishRun();
    RunEnd DescribeEnd(const Count::Outcome& outcome) const;
    // A worker's whole part, on its own thread.
    void RunWorker(Count& count, unsigned worker);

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
    // The current run, as its start step settled it; the decimal separator is the window's.
    CountSettings settings_;
    // The count under way or last run; made by the start step, read by the end step.
    std::shared_ptr<Count> count_;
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
