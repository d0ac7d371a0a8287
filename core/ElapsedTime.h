// Elapsed time of a run: measured on a monotonic clock that counts a suspend, shown in seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/BootClock.h"
#include "platform/TimeStampCounter.h"

namespace arvelon::core {

using RunClock = platform::BootClock;

// Whole milliseconds between `start` and `now`, either way round; immune to changes of the wall
// clock.
std::int64_t ElapsedMilliseconds(RunClock::time_point start,
                                 RunClock::time_point now = RunClock::now());

// ElapsedMilliseconds(start), read as often as after every candidate of a count. A read of the
// clock costs tens of nanoseconds, as much as testing a small candidate. Where the processor has
// an invariant time-stamp counter, a read of the counter shows for nearly every call that the next
// millisecond cannot have begun since the last read of the clock, and that reading stands; the
// clock is read again only near each millisecond's end.
class ElapsedMillisecondsReader {
  public:
    explicit ElapsedMillisecondsReader(RunClock::time_point start,
                                       bool useCounter = platform::HasInvariantTimeStampCounter());

    std::int64_t Read();

  private:
    std::int64_t ReadClock(std::uint64_t stamp);
    void MeasureRate(std::uint64_t stamp, RunClock::time_point now);

    RunClock::time_point start_;
    bool useCounter_;
    // The counter and the clock at the start of the interval that measures the counter's rate,
    // and the least rate measured so far (0 until an interval of a millisecond has ended).
    std::uint64_t rateStamp_ = 0;
    RunClock::time_point rateTime_;
    double ticksPerNs_ = 0;
    // The last reading of the clock, the counter just before it, and the ticks that certainly
    // take less time than was left of that millisecond.
    std::int64_t lastMs_ = 0;
    std::uint64_t lastStamp_ = 0;
    std::uint64_t ticksWithinMs_ = 0;
};

// ms / 1000 in general number format: at most 15 significant digits, no trailing zeros, no
// grouping, `decimalSeparator` in place of the full stop. 1500 gives "1.5", 2000 gives "2".
std::string FormatSeconds(std::int64_t ms, std::string_view decimalSeparator);

// The elapsed label's text: FormatSeconds with its unit, "1.5 s".
std::string ElapsedText(std::int64_t ms, std::string_view decimalSeparator);

}  // namespace arvelon::core
