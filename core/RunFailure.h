// The messages of a count that failed, composed without allocating: the worker that composes them
// may have run out of memory.
#pragma once

#include <cstdint>
#include <exception>

#include "core/FixedText.h"
#include "core/PrimeStore.h"

namespace arvelon::core {

// The list could not take the prime that made `primeCount`; the message says what it holds.
void ComposeListFull(FixedText& message, std::uint64_t primeCount, const PrimeStore& list);

void ComposeError(FixedText& message, const std::exception& error);

}  // namespace arvelon::core
