// The messages of the counting engine: a count that failed, composed without allocating (the
// worker that composes them may have run out of memory), and a save refused for want of a list.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

#include "core/FixedText.h"
#include "core/PrimeStore.h"

namespace arvelon::core {

// The list could not take the prime that made `primeCount`; the message says what it holds.
void ComposeListFull(FixedText& message, std::uint64_t primeCount, const PrimeStore& list);

void ComposeError(FixedText& message, const std::exception& error);

// A save after a count that kept no list.
inline constexpr std::string_view kNoListKept =
    "The last count kept no list: tick \"Save Prime Number List\" before counting.";

}  // namespace arvelon::core
