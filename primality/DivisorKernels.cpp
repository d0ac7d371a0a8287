// The set each kernel runs on, and the plan of which kernel takes each part of a range of divisors.
#include "primality/DivisorKernels.h"

#include <algorithm>
#include <initializer_list>

namespace arvelon::primality {
namespace {

// A kernel and the largest divisor it takes after the part before it.
struct Part {
    DivisorKernel kernel;
    std::uint64_t high;
};

// [first, last] tried part by part: each part takes the divisors above the ones before it, up to
// its `high`; a part whose high is below its start is empty. Every part is tried, as one range
// would be.
bool PartsHaveDivisor(std::initializer_list<Part> parts, std::uint64_t n, std::uint64_t first,
                      std::uint64_t last) {
    bool found = false;
    std::uint64_t low = first;
    for (const Part& part : parts) {
        const std::uint64_t high = std::min(last, part.high);
        if (low <= high) {
            found = HasDivisor(part.kernel, n, low, high) || found;
            low = high + 1;
        }
    }
    return found;
}

}  // namespace

InstructionSet KernelSet(DivisorKernel kernel) {
    return kernel == DivisorKernel::kRemainder ? InstructionSet::kPortable
                                               : InstructionSet::kAvx2Fma;
}

bool HasDivisor(InstructionSet set, std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    if (set == InstructionSet::kPortable) {
        return HasDivisor(DivisorKernel::kRemainder, n, first, last);
    }
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    // Below 2^24 the reciprocal kernel takes every divisor of its table, which are all of the
    // Fast test's, and the float quotient the rest of the Slow test's.
    if (n < kFloatQuotientBound) {
        return PartsHaveDivisor({{DivisorKernel::kReciprocal, kReciprocalDivisorBound - 1},
                                 {DivisorKernel::kFloatQuotient, kAll}},
                                n, first, last);
    }
    // Above, the reciprocal and residual kernels take the divisors with a small enough
    // quotient, and an exact kernel the rest: the double quotient below 2^53, the remainder
    // above.
    if (n < kDoubleQuotientBound) {
        const std::uint64_t reciprocalFirst =
            std::min(ReciprocalFirstDivisor(n), kReciprocalDivisorBound);
        const std::uint64_t residualFirst =
            std::max((n >> kResidualQuotientBits) + 1, kReciprocalDivisorBound);
        return PartsHaveDivisor({{DivisorKernel::kDoubleQuotient, reciprocalFirst - 1},
                                 {DivisorKernel::kReciprocal, kReciprocalDivisorBound - 1},
                                 {DivisorKernel::kDoubleQuotient, residualFirst - 1},
                                 {DivisorKernel::kResidual, kResidualDivisorBound - 1},
                                 {DivisorKernel::kDoubleQuotient, kAll}},
                                n, first, last);
    }
    // Above 2^53 the chained reciprocal takes the large divisors, which are nearly all, the wide
    // residual those below, and the remainder the few smallest and any from 2^32.
    return PartsHaveDivisor({{DivisorKernel::kRemainder, n >> kWideQuotientBits},
                             {DivisorKernel::kWideResidual, ChainedFirstDivisor(n) - 1},
                             {DivisorKernel::kChainedReciprocal, kWideDivisorBound - 1},
                             {DivisorKernel::kRemainder, kAll}},
                            n, first, last);
}

}  // namespace arvelon::primality
