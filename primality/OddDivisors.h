// The Fast test below 2^32 by odd parts and modular inverses: every divisor tried, none divided.
#pragma once

#include <cstdint>

namespace arvelon::primality {

// The numbers the odd-part kernels take: every n whose Fast test divisors the table holds. Each
// j from 2 to the last divisor is tried once, as j = 2^k * o with o odd
// (primality/OddDivisorScan.h), and the cost depends on n's size alone; KernelDispatch.h runs them
// on a set.
inline constexpr std::uint64_t kOddPartNumberBound = std::uint64_t{1} << 32;

}  // namespace arvelon::primality
