// FastestCount: one Fastest run shared out among worker threads, with results exactly as one
// worker gives them.
//
// The odd candidates are cut into consecutive segments, handed out in ascending order to whichever
// worker asks next. A worker tests its segment's candidates one by one, as one worker would: it
// reads the clock after every candidate and writes each prime's text, and it looks at the stop
// flag after every candidate. A finished segment waits in its slot until every segment below it
// is done; then its primes go to the run's list, in order, and its count, last prime and time
// become the run's. So the list, the count, the last prime and the elapsed time are always those
// of a consecutive range from 3: after a stop, the range up to the first candidate not done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Count.h"
#include "core/ElapsedTime.h"
#include "core/FixedText.h"
#include "core/PrimeStore.h"
#include "core/RunRequest.h"
#include "platform/MemoryBudget.h"
#include "primality/InstructionSet.h"
#include "primality/ReducedDivisorTable.h"

namespace arvelon::core {

// How a Fastest run shares its candidates among threads; tests choose their own.
struct FastestSharing {
    // 0: one worker for each processor this process may use; the engine settles the number
    // before it makes the run's FastestCount.
    unsigned workers = 0;
    // 0: segments sized by the time they take.
    std::uint64_t segmentCandidates = 0;
    // Runs on a worker when it has ended a segment, done or stopped, before the segment is handed
    // over: tests stop the run or hold a worker back here.
    std::function<void(unsigned worker, std::uint64_t segment)> segmentEnded;
    // The first candidate after 2, odd: kFirstCandidate for a count; tests of the numbers far
    // out start there.
    std::uint64_t firstCandidate = kFirstCandidate;
    // The primality tests' instruction set, for every method, and the one Fastest's table is made
    // for. None: the fastest this processor runs, settled by the engine at the press; tests may
    // choose another it runs.
    std::optional<primality::InstructionSet> set = std::nullopt;
};

class FastestCount final : public Count {
  public:
    // Where the run keeps what it finds: its list, the budget its memory answers to, and the
    // bytes its waiting segments hold, which the list's own allowance counts too.
    struct Keeping {
        PrimeStore& list;
        const platform::MemoryBudget& budget;
        std::atomic<std::size_t>& bufferBytes;
        // The Fast test's table for the run's numbers, shared read-only; null for none.
        const primality::ReducedDivisorTable* fastTable = nullptr;
    };

    // A timed segment starts with this many candidates and grows or shrinks towards
    // kSegmentMilliseconds of work within these bounds; the largest keeps a waiting segment's
    // primes within half a megabyte.
    static constexpr std::uint64_t kFirstSegment = 256;
    static constexpr std::uint64_t kLeastSegment = 16;
    static constexpr std::uint64_t kLargestSegment = std::uint64_t{1} << 16;
    // With at most this much work a segment, and at most 3 segments a worker out beyond the
    // first one not done, a stop throws away at most some 30 ms of each worker's work.
    static constexpr std::int64_t kSegmentMilliseconds = 10;

    // Its stack: a run starts one worker a processor, each with its stack mapped whole from the
    // start, so 64 default stacks of 8 MiB would take 512 MiB of address space. Measured as the
    // pages of its stack a worker had touched (mincore), at the end of each of its segments over
    // every instruction set an AVX-512 processor runs from 3 up to past 2^47, and as it left with
    // its allocations failing from every point in turn, the deepest was 16 KiB (24 KiB under
    // ASan), the thread's TLS, the unwinding of a failure and the lazy binding of library calls
    // included; 256 KiB leaves ten times that.
    static constexpr std::size_t kWorkerStackBytes = std::size_t{256} << 10;

    // Made by the start step for `sharing.workers` workers (at least one), none of which has
    // started, testing on `settings.set`. Allocates every slot it will use.
    FastestCount(CountSettings settings, FastestSharing sharing, Keeping keeping);
    ~FastestCount() override;

    unsigned Workers() const override { return sharing_.workers; }
    std::size_t WorkerStackBytes() const override { return kWorkerStackBytes; }
    // Takes and tests segments, at a low priority, until the run is done, stopped or failed.
    bool Work(unsigned worker) override;
    bool StartsEnded(unsigned started) override;

    // Also wakes the workers that wait for a slot, so that they see it.
    void Stop() override;
    bool StopRequested() const override { return stop_.load(); }
    // The top of the range handed over in order.
    std::uint64_t Reached() const override { return frontier_.load(std::memory_order_relaxed); }
    Outcome Result() const override;

    // Segments may be out this far ahead of the first one not handed over: one a worker in
    // progress and two a worker waiting.
    static std::size_t SlotsFor(unsigned workers) { return std::size_t{3} * workers; }

  private:
    struct Segment {
        std::uint64_t id = 0;
        std::uint64_t first = 0;
        std::uint64_t end = 0;
    };
    // One segment's findings, filled by the worker that tests it, waiting until it is handed over.
    // A slot a cache line of its own, as every worker writes its own slot all the time.
    struct alignas(64) Slot {
        bool ended = false;
        // One above the segment's last candidate.
        std::uint64_t end = 0;
        // Every candidate was tested: no stop or failure came first.
        bool complete = false;
        std::uint64_t primes = 0;
        FixedText lastPrimeText;
        std::int64_t elapsedMs = -1;
        std::string elapsedText;
        // The primes themselves, when the run keeps its list.
        std::vector<std::uint64_t> kept;
        // A prime the memory budget or the allocator refused to keep.
        std::uint64_t refused = 0;
    };

    bool Take(Segment& segment);
    void BeginList();
    void Test(const Segment& segment, Slot& slot, ElapsedMillisecondsReader& elapsed);
    void Found(Slot& slot, std::uint64_t prime);
    void Keep(Slot& slot, std::uint64_t prime);
    void HandOver(Slot& slot, std::int64_t tookMs);
    void ResizeSegments(std::int64_t tookMs);
    void Commit(Slot& slot);
    void Fail(const std::exception& error);
    bool Leave();
    void Settle();
    bool Halted() const { return stop_.load() || halt_.load(); }

    const CountSettings settings_;
    const FastestSharing sharing_;
    std::atomic<bool> stop_{false};
    Keeping keeping_;
    // Set when the run has failed or its last range is settled: every worker leaves.
    std::atomic<bool> halt_{false};
    // The list's bytes as the last hand-over left them, for the workers' own budget questions.
    std::atomic<std::size_t> listBytes_{0};
    std::atomic<std::uint64_t> frontier_;

    std::mutex mutex_;
    std::condition_variable slotFreed_;
    // Everything below is guarded by mutex_.
    std::vector<Slot> slots_;
    bool listStarted_ = false;
    std::uint64_t nextId_ = 0;
    std::uint64_t nextFirst_;
    std::uint64_t segmentCandidates_;
    // Segments handed over to the list, all of them below every segment still out.
    std::uint64_t committed_ = 0;
    // The consecutive range is settled: a stop or a failure ended it inside a segment.
    bool settled_ = false;
    std::uint64_t count_ = kPrimesBeforeTheCandidates;
    std::int64_t elapsedMs_ = 0;
    // Memory ran short: the run ends with the message that says what the list holds.
    bool listFull_ = false;
    // Workers that have not left, and one more until the start step has counted its starts.
    unsigned present_;
    // What the run shows when its last worker leaves.
    FixedText lastPrime_;
    FixedText countText_;
    FixedText elapsed_;
    // Empty unless the run failed.
    FixedText failure_;
};

}  // namespace arvelon::core
