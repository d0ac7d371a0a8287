// Count: one count of one method, behind the one interface the engine runs every method through:
// its workers' part, the stop, the candidate reached and the outcome.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/PrimeStore.h"

namespace arvelon::core {

// 2, the one even prime, is counted and kept before the first candidate: every count starts there.
inline constexpr std::uint64_t kEvenPrime = 2;
inline constexpr std::uint64_t kPrimesBeforeTheCandidates = 1;

// Empties `list` and, when the count keeps its list, keeps 2 in it; on std::bad_alloc the list
// stays empty.
void StartList(PrimeStore& list, bool keep);

// Made by the engine's start step, which starts Workers() workers on it; the engine holds it until
// the next count starts, every worker until it leaves.
class Count {
  public:
    // The result labels' texts as the count shows them at its end.
    struct Texts {
        std::string_view lastPrime;
        std::string_view count;
        std::string_view elapsed;
    };
    // How the count ended, read once every worker has left; the views last until the next call.
    struct Outcome {
        // None for a count whose steps showed its texts as it went.
        std::optional<Texts> texts;
        // Empty unless the count failed.
        std::string_view failure;
        // The time the elapsed label shows.
        std::int64_t elapsedMs = 0;
    };

    Count() = default;
    Count(const Count&) = delete;
    Count& operator=(const Count&) = delete;
    virtual ~Count() = default;

    virtual unsigned Workers() const = 0;
    // Each worker's stack; 0 for the C library's default.
    virtual std::size_t WorkerStackBytes() const = 0;
    // A worker's whole part, on its own thread. True for the last worker to leave, which hands the
    // run's end to the engine. Allocates nothing on the way out of a failure.
    virtual bool Work(unsigned worker) = 0;
    // The start step started only `started` of the workers (at least one): the others will not
    // come. True when every started one has already left, and none handed over the run's end.
    virtual bool StartsEnded(unsigned started) = 0;

    // Every worker stops after its candidate in progress; from any thread.
    virtual void Stop() = 0;
    virtual bool StopRequested() const = 0;
    // The first candidate above the range done so far; from any thread.
    virtual std::uint64_t Reached() const = 0;
    virtual Outcome Result() const = 0;
};

}  // namespace arvelon::core
