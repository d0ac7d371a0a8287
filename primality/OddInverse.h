// The inverse of an odd number modulo 2^32 or 2^64, for the tables of the odd-part kernels.
#pragma once

#include <concepts>
#include <cstdint>

namespace arvelon::primality {

// Newton's iteration x <- x * (2 - o * x) in the word's own arithmetic: o is its own inverse
// modulo 2^3, and each step doubles the bits that are right (3, 6, 12, 24, 48, 96).
template <std::unsigned_integral Word>
constexpr Word OddInverse(Word o) {
    constexpr int kSteps = sizeof(Word) == 4 ? 4 : 5;
    Word x = o;
    for (int step = 0; step < kSteps; ++step) {
        x *= static_cast<Word>(2 - o * x);
    }
    return x;
}

// The inverse of b + 2^stepBits * e modulo 2^52, for b odd, x its inverse and stepBits >= 13:
// with y = 2^stepBits * e * x, b + 2^stepBits * e = b * (1 + y), and (1 + y)(1 - y + y^2 - y^3)
// = 1 - y^4, a multiple of 2^52. So it is x * (1 - y + y^2 - y^3), a cubic in e, computed
// modulo 2^64.
constexpr std::uint64_t CubicInverse(std::uint64_t x, int stepBits, std::uint64_t e) {
    const std::uint64_t y = (e << stepBits) * x;
    return x * (1 - y + y * y - y * y * y);
}

}  // namespace arvelon::primality
