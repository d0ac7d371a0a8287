// The Fast test from 2^32 to 2^48 by odd parts whose products with the number are stepped, not
// multiplied, on AVX2 and AVX-512 (the IFMA set runs the AVX-512 code).
#pragma once

#include <cstdint>

namespace arvelon::primality {

// The numbers the stepped odd-part kernels take, from kOddPartNumberBound (OddDivisors.h) on.
// Each j is tried once, as j = 2^k * o with o odd, and the cost depends on n's size alone;
// KernelDispatch.h runs them on a set.
inline constexpr std::uint64_t kSteppedOddPartNumberBound = std::uint64_t{1} << 48;

}  // namespace arvelon::primality
