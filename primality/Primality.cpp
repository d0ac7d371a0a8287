// Trial division, exactly as the methods are defined: no table of primes, no skipped divisors.
#include "primality/Primality.h"

#include <algorithm>
#include <cmath>

#include "primality/DivisorKernels.h"
#include "primality/FastTestPlan.h"
#include "primality/KernelDispatch.h"
#include "primality/ReducedDivisorTable.h"

namespace arvelon::primality {
namespace {

// The Slow test tries its divisors in blocks that start this long and double. A block with a
// divisor ends the test, so the answer is the one of stopping at the first divisor, and a
// composite costs at most one first block or twice the divisions up to its first divisor.
constexpr std::uint64_t kFirstSlowBlock = 16;

// The Slow test one divisor at a time, ending right at the first divisor.
bool DivideUntilFirstDivisor(std::uint64_t m) {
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

}  // namespace

bool IsPrimeSlow(std::uint64_t m) {
    return IsPrimeSlow(m, FastestSupportedSet());
}

bool IsPrimeFast(std::uint64_t n) {
    return IsPrimeFast(n, FastestSupportedSet());
}

bool IsPrimeSlow(std::uint64_t m, InstructionSet set) {
    // The callers start at 3; below that the equality end test would never be met.
    if (m < 3) {
        return m == 2;
    }
    if (set == InstructionSet::kPortable) {
        return DivideUntilFirstDivisor(m);
    }
    std::uint64_t first = 2;
    for (std::uint64_t size = kFirstSlowBlock;; size *= 2) {
        const std::uint64_t last = m - 1 - first < size ? m - 1 : first + size - 1;
        if (HasDivisor(set, m, first, last)) {
            return false;
        }
        if (last == m - 1) {
            return true;
        }
        first = last + 1;
    }
}

bool IsPrimeFast(std::uint64_t n, InstructionSet set) {
    return IsPrimeFast(n, set, nullptr);
}

bool IsPrimeFast(std::uint64_t n, const ReducedDivisorTable* table) {
    return IsPrimeFast(n, FastestSupportedSet(), table);
}

bool IsPrimeFast(std::uint64_t n, InstructionSet set, const ReducedDivisorTable* table) {
    // 2 and 3 have no divisor to try.
    const std::uint64_t last = LastFastDivisor(n);
    if (last < 2) {
        return true;
    }
    const PlanRow& row = FastTestRow(set, n, table == nullptr ? 0 : table->NumberBound());
    return !FamilyHasDivisor(row.family, set, n, static_cast<std::uint32_t>(last), table);
}

std::uint64_t FastTestTableBound(std::uint64_t countLimit) {
    return FastTestTableBound(countLimit, FastestSupportedSet());
}

// The numbers of the set's rows that need the table, up to the count's limit; a count that reaches
// no number past such a row's first (an even power of two) needs none.
std::uint64_t FastTestTableBound(std::uint64_t countLimit, InstructionSet set) {
    std::uint64_t bound = 0;
    for (const PlanRow& row : kFastTestPlan) {
        if (row.set == set && row.needsTable && countLimit > row.first + 1) {
            bound = std::max(bound, std::min(countLimit, row.last + 1));
        }
    }
    return bound;
}

std::uint64_t LastFastDivisor(std::uint64_t n) {
    // Below 2^32 the square j*j cannot overflow; at 2^32 it exceeds every 64-bit n.
    constexpr std::uint64_t kLargestRoot = 0xFFFFFFFF;
    // Let r be the true root. Rounding n to double moves it by at most n * 2^-53 and its root by
    // about r * 2^-54, less than half the spacing of doubles near r; so the rounded root of the
    // rounded n is never below r, which is a double, and at most r + 1 (n just below (r + 1)^2
    // may round up to it). One step down when j*j > n makes it exact.
    const std::uint64_t j =
        std::min(static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n))), kLargestRoot);
    return j * j > n ? j - 1 : j;
}

}  // namespace arvelon::primality
