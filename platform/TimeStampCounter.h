// The processor's time-stamp counter: ticks of a clock that a program reads in a few nanoseconds,
// where a read of the system's clock costs several times as much.
#pragma once

#include <cstdint>

namespace arvelon::platform {

// True when this processor has a counter that ticks at one constant rate in every power state
// (x86-64's invariant time-stamp counter) and the system's clock runs on it, so that every
// processor's counter agrees. Found once. Elsewhere ReadTimeStampCounter must not be used.
bool HasInvariantTimeStampCounter();

// The counter's value now; not ordered with the instructions around it.
std::uint64_t ReadTimeStampCounter();

}  // namespace arvelon::platform
