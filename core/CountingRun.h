// CountingRun: the counting engine of one window: the run state, starting and stopping a count,
// and the display steps its worker requests.
//
// Flow of a count: the count button calls PressCountButton, which sets the run state and starts
// a SlowCounter (Slow) or FastCounter (Fast, Fastest). The worker tests candidates and hands
// ShowLastPrime / ShowElapsed / ShowStoredTexts to the user-interface thread through
// WorkerThread::RunOnUiThreadAndWait; its last step is always RunFinished.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "core/ElapsedTime.h"
#include "core/FixedText.h"
#include "core/PrimeStore.h"
#include "core/RunView.h"
#include "platform/MemoryBudget.h"

namespace arvelon::core {

inline constexpr std::string_view kLoadingText = "Loading...";

enum class Method { Slow, Fast, Fastest };

// Where the kept list learns how much memory it may take, and the size of its blocks.
struct ListMemory {
    platform::MemorySources sources;
    std::size_t blockBytes = PrimeStore::kBlockBytes;
};

struct RunRequest {
    Method method = Method::Fast;
    bool infinite = false;
    std::string limitText;
    bool saveList = true;
};

// Shared ownership: the window holds the engine, and so does each worker it starts, so that a
// worker still deep in a candidate when the window goes never touches a freed engine.
//
// The start step writes the run state before it creates the worker. While the worker runs, only
// the worker writes PrimeCount, the stored texts and the list, and the user-interface thread
// reads them inside display steps, when the worker is blocked in RunOnUiThreadAndWait.
// StopRequested is the one value both threads touch at will. Everything else belongs to the
// user-interface thread.
class CountingRun : public std::enable_shared_from_this<CountingRun> {
  public:
    // An engine bound to a freshly opened window (no run, nothing to save) and to the user's
    // decimal separator. The kept list takes no block that `memory`'s budget refuses: AddPrime
    // then fails with std::bad_alloc, as it does when memory runs out.
    static std::shared_ptr<CountingRun> Create(RunView& view, std::string decimalSeparator,
                                               ListMemory memory = {});

    const std::string& DecimalSeparator() const { return decimalSeparator_; }

    // The count button: stops the running count, or starts one as `request` says; ignored while
    // a stopped worker finishes. Refused, false, while a save holds the list.
    bool PressCountButton(const RunRequest& request);
    // The window is closing: a running count is told to stop.
    void StopForClose();
    RunState State() const { return state_; }
    // Whether a worker exists that has not yet run RunFinished.
    bool WorkerRunning() const { return state_ != RunState::Idle; }

    // Saving the list: the one place that decides whether a save may start. The save commands
    // are available once a run has kept its list, and not while a count runs; a save holds the
    // list from BeginSave to EndSave, and no count or other save starts meanwhile.
    bool SaveAvailable() const;
    // False, starting nothing, when the commands are not available or a save is under way.
    bool BeginSave();
    void EndSave() { saving_ = false; }
    bool Saving() const { return saving_; }

    // Display steps, run on the user-interface thread.
    void ShowLastPrime(std::uint64_t prime);
    void ShowElapsed();
    void ShowStoredTexts();
    // Returns the run to Idle and restores the save commands; reports `failure` when it is not
    // empty.
    void RunFinished(std::string_view failure);

    // The body shared by both workers: empties the list, lists 2, runs `count`, and ends with
    // RunFinished even when `count` fails. Ending allocates nothing on the worker, so a run
    // that ran out of memory still brings the window back.
    void RunCount(void (*count)(CountingRun&));

    // Appends p when SaveList is set. On std::bad_alloc the list keeps what it held.
    void AddPrime(std::uint64_t p);
    // Empties the list and releases its storage.
    void ClearPrimes() { PrimeList.clear(); }

    std::uint64_t PrimeCount = 0;
    // Exclusive upper bound of the candidates: limit + 1, or all bits set for an endless run.
    std::uint64_t CountLimit = 0;
    std::atomic<bool> StopRequested{false};
    RunClock::time_point StartTime;
    // True for Fast (labels follow the count), false for Fastest (labels show the end only).
    bool LiveDisplay = true;
    // Fastest keeps its texts here until the run ends.
    std::string LastPrimeText;
    std::string CountText;
    std::string ElapsedText;
    // The primes found, ascending from 2; read by the save command only while no worker runs.
    PrimeStore PrimeList;
    // Whether the current run stores its primes.
    bool SaveList = false;

  private:
    CountingRun(RunView& view, std::string decimalSeparator, const ListMemory& memory);

    void Enter(RunState state);
    // Sets the view's save commands from SaveAvailable().
    void ShowSaveCommands();
    void ShowPrimeAndCount(std::string_view prime, std::string_view count);
    bool NeedsWorker(std::uint64_t limit);
    void RequestStop();
    void StartRun(Method method);
    template <typename Worker>
    void StartWorker();
    void WaitForThePreviousWorker() const;
    void UndoStart();
    // The worker's closing step: the stored texts after a failed Fastest run, then RunFinished.
    void FinishRun();

    RunView& view_;
    const std::string decimalSeparator_;
    const platform::MemoryBudget budget_;
    // Composed by the worker when its run fails; read by the closing step.
    FixedText failure_;
    // Made with the engine, so that the worker's last hand-over needs no memory.
    const std::function<void()> finishRun_;
    RunState state_ = RunState::Idle;
    // A run has kept its list since the window opened.
    bool saveAvailable_ = false;
    bool saving_ = false;
    // Set by the start step, cleared by the worker as it leaves, after its last step.
    std::atomic<bool> workerAlive_{false};
};

}  // namespace arvelon::core
