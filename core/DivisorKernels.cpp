// The portable kernel, and the choice of kernel for each part of a range of divisors.
#include "core/DivisorKernels.h"

#include <algorithm>

#include "core/DivisorKernelsAvx2.h"

namespace arvelon::core {
namespace {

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

// The divisors of [first, last] that also lie in [low, high], tried with `kernel`.
bool PartHasDivisor(DivisorKernel kernel, std::uint64_t n, std::uint64_t first, std::uint64_t last,
                    std::uint64_t low, std::uint64_t high) {
    const std::uint64_t from = std::max(first, low);
    const std::uint64_t to = std::min(last, high);
    return from <= to && HasDivisor(kernel, n, from, to);
}

// [first, last] tried with `inner` on the divisors from innerLow to innerHigh and with `outer`
// on those below and above. Every part is tried, as one range would be.
bool SplitHasDivisor(DivisorKernel outer, DivisorKernel inner, std::uint64_t innerLow,
                     std::uint64_t innerHigh, std::uint64_t n, std::uint64_t first,
                     std::uint64_t last) {
    const bool low = PartHasDivisor(outer, n, first, last, 0, innerLow - 1);
    const bool middle = PartHasDivisor(inner, n, first, last, innerLow, innerHigh);
    const bool high = PartHasDivisor(outer, n, first, last, innerHigh + 1, n);
    return low || middle || high;
}

}  // namespace

InstructionSet KernelSet(DivisorKernel kernel) {
    return kernel == DivisorKernel::kRemainder ? InstructionSet::kPortable
                                               : InstructionSet::kAvx2Fma;
}

bool HasDivisor(DivisorKernel kernel, std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    switch (kernel) {
#ifdef ARVELON_AVX2_KERNELS
        case DivisorKernel::kFloatQuotient:
            return avx2::FloatQuotientHasDivisor(n, first, last);
        case DivisorKernel::kReciprocal:
            return avx2::ReciprocalHasDivisor(n, first, last);
        case DivisorKernel::kDoubleQuotient:
            return avx2::DoubleQuotientHasDivisor(n, first, last);
        case DivisorKernel::kResidual:
            return avx2::ResidualHasDivisor(n, first, last);
        case DivisorKernel::kWideResidual:
            return avx2::WideResidualHasDivisor(n, first, last);
#else
        default:  // no vector kernels for this processor: the remainder is exact for every n
#endif
        case DivisorKernel::kRemainder:
            return RemainderHasDivisor(n, first, last);
    }
    return false;
}

bool HasDivisor(InstructionSet set, std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    if (set == InstructionSet::kPortable) {
        return HasDivisor(DivisorKernel::kRemainder, n, first, last);
    }
    // Below 2^24 the float quotient is exact: eight lanes and one division. The reciprocal
    // kernel needs no division and takes the middle divisors, which are nearly all of the Fast
    // test's.
    if (n < kFloatQuotientBound) {
        return SplitHasDivisor(DivisorKernel::kFloatQuotient, DivisorKernel::kReciprocal,
                               kReciprocalFirstDivisor, kReciprocalDivisorBound - 1, n, first,
                               last);
    }
    // Above, a residual kernel takes the divisors with a small enough quotient, and an exact
    // kernel the rest: the double quotient below 2^53, the remainder above.
    if (n < kDoubleQuotientBound) {
        return SplitHasDivisor(DivisorKernel::kDoubleQuotient, DivisorKernel::kResidual,
                               (n >> kResidualQuotientBits) + 1, kResidualDivisorBound - 1, n,
                               first, last);
    }
    return SplitHasDivisor(DivisorKernel::kRemainder, DivisorKernel::kWideResidual,
                           (n >> kWideQuotientBits) + 1, kWideDivisorBound - 1, n, first, last);
}

}  // namespace arvelon::core
