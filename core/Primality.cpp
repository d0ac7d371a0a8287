// Trial division, exactly as the methods are defined: no table of primes, no skipped divisors.
#include "core/Primality.h"

namespace arvelon::core {

bool IsPrimeSlow(std::uint64_t m) {
    // The callers start at 3; below that the equality end test would never be met.
    if (m < 3) {
        return m == 2;
    }
    bool prime = true;
    std::uint64_t d = 2;
    do {
        if (m % d == 0) {
            prime = false;
        }
        ++d;
    } while (d != m && prime);
    return prime;
}

bool IsPrimeFast(std::uint64_t n) {
    // Below 2^32 the square j*j cannot overflow; at 2^32 it exceeds every 64-bit n.
    constexpr std::uint64_t kSquareBound = std::uint64_t{1} << 32;
    bool prime = true;
    for (std::uint64_t j = 2; j < kSquareBound && j * j <= n; ++j) {
        if (n % j == 0) {
            prime = false;
        }
    }
    return prime;
}

}  // namespace arvelon::core
