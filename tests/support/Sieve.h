// Sieve: the reference primes that tests and benchmarks check the counting code against.
#pragma once

#include <algorithm>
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

// composite[n - first] for every n from first up to first + count - 1, first >= 2, from the
// primes up to the root of the window's end.
inline std::vector<bool> SieveWindow(std::uint64_t first, std::uint64_t count,
                                     const std::vector<std::uint64_t>& primes) {
    std::vector<bool> composite(count);
    const std::uint64_t end = first + count;
    for (const std::uint64_t p : primes) {
        if (p > end / p) {
            break;
        }
        const std::uint64_t firstMultiple = std::max(p * p, (first + p - 1) / p * p);
        for (std::uint64_t k = firstMultiple; k < end; k += p) {
            composite[k - first] = true;
        }
    }
    return composite;
}

// Every prime whose square lies below `end`: the ones a window ending there needs.
inline std::vector<std::uint64_t> PrimesBelowTheRootOf(std::uint64_t end) {
    std::uint64_t root = 1;
    while ((root + 1) * (root + 1) < end) {
        ++root;
    }
    return PrimesUpTo(root);
}

// The same, with the primes it needs found here.
inline std::vector<bool> SieveWindow(std::uint64_t first, std::uint64_t count) {
    return SieveWindow(first, count, PrimesBelowTheRootOf(first + count));
}

}  // namespace arvelon::test
