// The Fast test from 2^32 to 2^48 by odd parts whose products with the number are stepped, not
// multiplied, on AVX2 and AVX-512 (the IFMA set runs the AVX-512 code).
#pragma once

#include <cstdint>

#include "primality/InstructionSet.h"

namespace arvelon::primality {

// The numbers the stepped odd-part kernels take, from kOddPartNumberBound (OddDivisors.h) on.
inline constexpr std::uint64_t kSteppedOddPartNumberBound = std::uint64_t{1} << 48;

// Both defined in KernelDispatch.cpp, which picks the kernels of the set.

// True when this build holds stepped odd-part kernels for `set`.
bool HasSteppedOddParts(InstructionSet set);

// True when some j from 2 to `last` divides n, for 2^32 <= n < 2^48 and 2 <= last <=
// LastFastDivisor(n). Every j is tried once, as j = 2^k * o with o odd, and the cost depends on
// n's size alone. Requires `set` supported and HasSteppedOddParts(set): throws
// std::invalid_argument for a set without them.
bool SteppedOddPartsHaveDivisor(InstructionSet set, std::uint64_t n, std::uint32_t last);

}  // namespace arvelon::primality
