// The odd-part kernels of each vector set behind OddDivisors.h; call each only where the
// processor runs its set.
#pragma once

#include <cstdint>

namespace arvelon::primality {

// Each takes the entries of the odd-divisor table (OddIndex), not the odd numbers themselves.
namespace avx2 {
bool OddPartsHaveDivisor(std::uint32_t n, std::uint32_t last);
bool OddRangeHasDivisor(std::uint32_t m, std::uint32_t first, std::uint32_t last);
}  // namespace avx2

namespace avx512 {
bool OddPartsHaveDivisor(std::uint32_t n, std::uint32_t last);
bool OddRangeHasDivisor(std::uint32_t m, std::uint32_t first, std::uint32_t last);
}  // namespace avx512

}  // namespace arvelon::primality
