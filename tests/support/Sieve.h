// Sieve: the reference primes that tests and benchmarks check the counting code against.
#pragma once

#include <cstdint>
#include <vector>

namespace arvelon::test {

// composite[n] for every n up to limit.
inline std::vector<bool> SieveUpTo(std::uint64_t limit) {
    std::vector<bool> composite(limit + 1);
    for (std::uint64_t i = 2; i * i <= limit; ++i) {
        if (composite[i]) {
            continue;
        }
        for (std::uint64_t k = i * i; k <= limit; k += i) {
            composite[k] = true;
        }
    }
    return composite;
}

// Every prime up to limit, ascending.
inline std::vector<std::uint64_t> PrimesUpTo(std::uint64_t limit) {
    const std::vector<bool> composite = SieveUpTo(limit);
    std::vector<std::uint64_t> primes;
    for (std::uint64_t n = 2; n <= limit; ++n) {
        if (!composite[n]) {
            primes.push_back(n);
        }
    }
    return primes;
}

}  // namespace arvelon::test
