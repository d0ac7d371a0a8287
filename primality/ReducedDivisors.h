// The Fast test from 2^32 to 2^40 by odd parts reduced to 32 bits, with a table made ahead.
#pragma once

#include <cstdint>

#include "primality/InstructionSet.h"
#include "primality/ReducedDivisorTable.h"

namespace arvelon::primality {

// Both defined in KernelDispatch.cpp, which picks the kernels of the set.

// True when this build holds reduced odd-part kernels for `set`.
bool HasReducedOddParts(InstructionSet set);

// True when some j from 2 to `last` divides n, for 2^32 <= n < table.NumberBound() and 2 <= last
// <= LastFastDivisor(n). Every j is tried once, as j = 2^k * o with o odd, and the cost depends
// on n's size alone. Requires `set` supported and HasReducedOddParts(set): throws
// std::invalid_argument for a set without them.
bool ReducedOddPartsHaveDivisor(InstructionSet set, const ReducedDivisorTable& table,
                                std::uint64_t n, std::uint32_t last);

}  // namespace arvelon::primality
