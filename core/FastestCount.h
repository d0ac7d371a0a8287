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
    // The Fast test's instruction set, and the one its table is made for. None: the fastest this
    // processor runs, settled by the engine as it makes the run's FastestCount; tests may choose
    // another it runs.
    std::optional<primality::InstructionSet> set = std::nullopt;
};

class FastestCount {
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

    // What the run shows when its last worker leaves.
    struct Result {
        FixedText lastPrime;
        FixedText count;
        FixedText elapsed;
        // Empty unless the run failed.
        FixedText failure;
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

    // Made by the start step for `sharing.workers` workers (at least one), none of which has
    // started, testing on `sharing.set`, which it has settled; the stop flag is the run's own, read
    // after every candidate. Allocates every slot it will use.
    FastestCount(CountSettings settings, FastestSharing sharing, const std::atomic<bool>& stop,
                 Keeping keeping);
    FastestCount(const FastestCount&) = delete;
    FastestCount& operator=(const FastestCount&) = delete;
    ~FastestCount();

    // A worker's whole part: takes and tests segments until the run is done, stopped or failed.
    // True for the last worker to leave, which hands over the run's end. Allocates nothing on
    // the way out of a failure.
    bool Work(unsigned worker);
    // The start step started only `started` of the workers (at least one): the others will not
    // come. True when every started one has already left, and none handed over the run's end.
    bool StartsEnded(unsigned started);

    // Wakes the workers that wait for a slot, so that they see the stop flag; call it after
    // setting the flag.
    void Wake();

    // Read once every worker has left.
    const Result& Outcome() const { return result_; }
    // The first candidate above the range handed over so far; read at any time, from any thread.
    std::uint64_t Frontier() const { return frontier_.load(std::memory_order_relaxed); }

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
    void StartList();
    void Test(const Segment& segment, Slot& slot, ElapsedMillisecondsReader& elapsed);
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
    const std::atomic<bool>& stop_;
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
    std::uint64_t count_ = 1;
    std::int64_t elapsedMs_ = -1;
    // Memory ran short: the run ends with the message that says what the list holds.
    bool listFull_ = false;
    // Workers that have not left, and one more until the start step has counted its starts.
    unsigned present_;
    Result result_;
};

}  // namespace arvelon::core
