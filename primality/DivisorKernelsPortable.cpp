// The portable divisor kernel: the 64-bit remainder, one divisor at a time, exact for every n.
#include "primality/KernelDispatch.h"

namespace arvelon::primality::portable {

bool RemainderHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    bool found = false;
    // The end test is an equality after the division, so even last = 2^64 - 1 cannot wrap.
    for (std::uint64_t j = first;; ++j) {
        if (n % j == 0) {
            found = true;
        }
        if (j == last) {
            return found;
        }
    }
}

}  // namespace arvelon::primality::portable
