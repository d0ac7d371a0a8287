// The Fast test below 2^32 by odd parts and modular inverses: every divisor tried, none divided.
#pragma once

#include <cstdint>

#include "primality/InstructionSet.h"

namespace arvelon::primality {

// The numbers the odd-part kernels take: every n whose Fast test divisors the table holds.
inline constexpr std::uint64_t kOddPartNumberBound = std::uint64_t{1} << 32;

// Both tests below are defined in KernelDispatch.cpp, which picks the kernels of the set.

// True when some j from 2 to `last` divides n, for n < 2^32 and 2 <= last <= LastFastDivisor(n).
// Every j is tried once, as j = 2^k * o with o odd (primality/OddDivisorScan.h), and the cost
// depends on n's size alone. Requires `set` supported and with odd-part kernels: throws
// std::invalid_argument for a set without them (the portable set, and every set of a build
// without the vector kernels).
bool OddPartsHaveDivisor(InstructionSet set, std::uint32_t n, std::uint32_t last);

// True when some odd o with firstOdd <= o <= lastOdd divides m, for 1 <= m < 2^32 and odd
// 1 <= firstOdd <= lastOdd < 2^16. Requires the same of `set`.
bool HasOddDivisor(InstructionSet set, std::uint32_t m, std::uint32_t firstOdd,
                   std::uint32_t lastOdd);

}  // namespace arvelon::primality
