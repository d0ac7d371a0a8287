// RunRequest and CountSettings: what the window asks of a count, and the count as the engine
// settles it at the press.
#pragma once

#include <cstdint>
#include <string>

#include "core/ElapsedTime.h"
#include "primality/InstructionSet.h"

namespace arvelon::core {

enum class Method { Slow, Fast, Fastest };

// The first candidate every method tests; 2 is counted before it (Count.h).
inline constexpr std::uint64_t kFirstCandidate = 3;

// The window's controls at the press of the count button, as the user left them.
struct RunRequest {
    Method method = Method::Fast;
    bool infinite = false;
    std::string limitText;
    bool saveList = true;
};

// One run as the engine's start step settles it: the engine keeps it for the run's steps, and
// each worker takes a copy of it before it starts.
struct CountSettings {
    Method method = Method::Fast;
    // One above the last candidate, or the largest number for a run without end.
    std::uint64_t countLimit = 0;
    // No limit: the largest limit but one also makes countLimit the largest number.
    bool endless = false;
    bool saveList = false;
    RunClock::time_point startTime;
    // The set the primality tests run on: the fastest this processor runs unless a test chose one.
    primality::InstructionSet set = primality::InstructionSet::kPortable;
    // The user's decimal separator, for the elapsed time.
    std::string decimalSeparator;
};

}  // namespace arvelon::core
