// The Fast test from 2^32 to 2^48 by odd parts and modular inverses wider than 32 bits.
#pragma once

#include <cstdint>

namespace arvelon::primality {

// The numbers the wide odd-part kernels take, from kOddPartNumberBound (OddDivisors.h) on. Each
// j is tried once, as j = 2^k * o with o odd, and the cost depends on n's size alone;
// KernelDispatch.h runs them on a set.
inline constexpr std::uint64_t kWideOddPartNumberBound = std::uint64_t{1} << 48;

}  // namespace arvelon::primality
