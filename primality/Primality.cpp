// Trial division, exactly as the methods are defined: no table of primes, no skipped divisors.
#include "primality/Primality.h"

#include <algorithm>
#include <cmath>

#include "primality/DivisorKernels.h"
#include "primality/OddDivisors.h"
#include "primality/ReducedDivisors.h"
#include "primality/SteppedOddDivisors.h"
#include "primality/WideOddDivisors.h"

namespace arvelon::primality {
namespace {

// The Slow test tries its divisors in blocks that start this long and double. A block with a
// divisor ends the test, so the answer is the one of stopping at the first divisor, and a
// composite costs at most one first block or twice the divisions up to its first divisor.
constexpr std::uint64_t kFirstSlowBlock = 16;

// The numbers from 2^32 on whose odd parts the kernels that multiply each divisor take on `set`,
// where they can (the wide ones, or the reduced ones with a table): below and above them the
// stepped products cost less. On AVX2 the reduced kernel costs less from 2^32 to its end at 2^40
// (0.055 against 0.078 ns a divisor at 2^32, 0.054 against 0.079 at 2^39). On AVX-512 the stepped
// products cost less up to 2^33, while only the lowest level is above 2^32 (0.041 against the
// reduced kernel's 0.048 at 2^32, not the wide kernel's 0.037), and again from between 2^36 and
// 2^37 on (0.039 against the reduced kernel's 0.041 and the wide one's 0.042 at 2^37, 0.041
// against 0.039 and 0.040 at 2^36): in between, the reduced kernel shares each load of its table
// among three levels.
struct NumberRange {
    std::uint64_t first;
    std::uint64_t end;
};

constexpr NumberRange MultipliedOddParts(InstructionSet set) {
    constexpr std::uint64_t kTwoTo32 = kOddPartNumberBound;
    switch (set) {
        case InstructionSet::kAvx2Fma:
            return {kTwoTo32, kReducedNumberBound};
        case InstructionSet::kAvx512:
            return {2 * kTwoTo32, std::uint64_t{1} << 37};
        default:
            return {kTwoTo32, std::uint64_t{1} << 37};
    }
}
static_assert(MultipliedOddParts(InstructionSet::kAvx512Ifma).end <= kWideOddPartNumberBound &&
              MultipliedOddParts(InstructionSet::kAvx2Fma).end <= kReducedNumberBound);

// The first number whose odd parts the stepped products take where neither the table nor the
// wide odd parts serve it: just past 2^32, where a walk has few stretches to share its start,
// AVX2's division kernels cost less (0.085 against 0.090 ns a divisor at 2^33.1, 0.092 against
// 0.086 at 2^33.5); AVX-512's stepped products cost less from 2^32 on (0.041 against 0.086).
constexpr std::uint64_t FirstSteppedNumberWithoutTable(InstructionSet set) {
    return set == InstructionSet::kAvx2Fma ? 5 * (std::uint64_t{1} << 31) : kOddPartNumberBound;
}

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
    if (set != InstructionSet::kPortable && n < kOddPartNumberBound) {
        return !OddPartsHaveDivisor(set, static_cast<std::uint32_t>(n),
                                    static_cast<std::uint32_t>(last));
    }
    if (const NumberRange multiplied = MultipliedOddParts(set);
        n >= multiplied.first && n < multiplied.end) {
        if (HasWideOddParts(set)) {
            return !WideOddPartsHaveDivisor(set, n, static_cast<std::uint32_t>(last));
        }
        if (table != nullptr && n < table->NumberBound() && HasReducedOddParts(set)) {
            return !ReducedOddPartsHaveDivisor(set, *table, n, static_cast<std::uint32_t>(last));
        }
    }
    if (n >= FirstSteppedNumberWithoutTable(set) && n < kSteppedOddPartNumberBound &&
        HasSteppedOddParts(set)) {
        return !SteppedOddPartsHaveDivisor(set, n, static_cast<std::uint32_t>(last));
    }
    return !HasDivisor(set, n, 2, last);
}

std::uint64_t FastTestTableBound(std::uint64_t countLimit) {
    return FastTestTableBound(countLimit, FastestSupportedSet());
}

std::uint64_t FastTestTableBound(std::uint64_t countLimit, InstructionSet set) {
    const NumberRange multiplied = MultipliedOddParts(set);
    if (countLimit <= multiplied.first + 1 || !HasReducedOddParts(set) || HasWideOddParts(set)) {
        return 0;
    }
    return std::min(countLimit, multiplied.end);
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
