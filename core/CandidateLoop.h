// TestCandidates: the loop every count runs over its candidates, one by one.
#pragma once

#include <cstdint>

namespace arvelon::core {

// Tests the candidates from `first`, `step` apart, below `end`: `isPrime(c)`, then `found(c)` for
// a prime, then `tested(next)` after every candidate, `next` the one after it; after each
// candidate the loop ends early when `stop()` says so. `first` is always tested. Returns the first
// candidate not tested.
template <class IsPrime, class Found, class Tested, class Stop>
std::uint64_t TestCandidates(std::uint64_t first, std::uint64_t end, std::uint64_t step,
                             IsPrime&& isPrime, Found&& found, Tested&& tested, Stop&& stop) {
    std::uint64_t candidate = first;
    do {
        if (isPrime(candidate)) {
            found(candidate);
        }
        candidate += step;
        tested(candidate);
    } while (candidate < end && !stop());
    return candidate;
}

}  // namespace arvelon::core
