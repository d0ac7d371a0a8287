// The state of the current count, shared by the start step, the worker and the display steps.
//
// The start step writes everything here before it creates the worker. While the worker runs,
// only the worker writes PrimeCount and the stored texts, and the user-interface thread reads
// them inside display steps, when the worker is blocked in Synchronize. StopRequested is the one
// value both threads touch at will.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/ElapsedTime.h"

namespace arvelon::core {

extern std::uint64_t PrimeCount;
// Exclusive upper bound of the candidates: limit + 1, or all bits set for an endless run.
extern std::uint64_t CountLimit;
extern std::atomic<bool> StopRequested;
extern RunClock::time_point StartTime;
// True for Fast (labels follow the count), false for Fastest (labels show the end only).
extern bool LiveDisplay;
// Fastest keeps its texts here until the run ends.
extern std::string LastPrimeText;
extern std::string CountText;
extern std::string ElapsedText;

}  // namespace arvelon::core
