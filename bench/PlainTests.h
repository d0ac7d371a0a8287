// The primality tests as they read, with nothing but the 64-bit remainder operator: the
// baseline the benchmarks measure the program's tests against.
#pragma once

#include <cstdint>

namespace arvelon::bench {

inline bool PlainSlow(std::uint64_t m) {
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

inline bool PlainFast(std::uint64_t n) {
    bool prime = true;
    for (std::uint64_t j = 2; j < (std::uint64_t{1} << 32) && j * j <= n; ++j) {
        if (n % j == 0) {
            prime = false;
        }
    }
    return prime;
}

}  // namespace arvelon::bench
