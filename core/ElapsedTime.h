// Elapsed time of a run: measured on a monotonic clock, shown in seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace arvelon::core {

using RunClock = std::chrono::steady_clock;

// Whole milliseconds between `start` and now; immune to changes of the wall clock.
std::int64_t ElapsedMilliseconds(RunClock::time_point start);

// ms / 1000 in general number format: at most 15 significant digits, no trailing zeros, no
// grouping, `decimalSeparator` in place of the full stop. 1500 gives "1.5", 2000 gives "2".
std::string FormatSeconds(std::int64_t ms, std::string_view decimalSeparator);

}  // namespace arvelon::core
