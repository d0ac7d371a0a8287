// From a divisor kernel or an instruction set to the per-set code that runs it: the one place that
// knows which kernels this build holds.
#include "primality/KernelDispatch.h"

#include "primality/DivisorKernels.h"
#include "primality/OddDivisorTable.h"
#include "primality/OddDivisors.h"

namespace arvelon::primality {

bool HasDivisor(DivisorKernel kernel, std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    switch (kernel) {
#ifdef ARVELON_X86_KERNELS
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
        case DivisorKernel::kChainedReciprocal:
            return avx2::ChainedReciprocalHasDivisor(n, first, last);
#else
        default:  // no vector kernels for this processor: the remainder is exact for every n
#endif
        case DivisorKernel::kRemainder:
            return portable::RemainderHasDivisor(n, first, last);
    }
    return false;
}

#ifdef ARVELON_X86_KERNELS
bool OddPartsHaveDivisor(InstructionSet set, std::uint32_t n, std::uint32_t last) {
    return set == InstructionSet::kAvx512 ? avx512::OddPartsHaveDivisor(n, last)
                                          : avx2::OddPartsHaveDivisor(n, last);
}

bool HasOddDivisor(InstructionSet set, std::uint32_t m, std::uint32_t firstOdd,
                   std::uint32_t lastOdd) {
    const std::uint32_t first = OddIndex(firstOdd);
    const std::uint32_t last = OddIndex(lastOdd);
    return set == InstructionSet::kAvx512 ? avx512::OddRangeHasDivisor(m, first, last)
                                          : avx2::OddRangeHasDivisor(m, first, last);
}
#else
// No vector set runs on this processor, so these are never asked; were they, the remainder
// gives the same answers.
bool OddPartsHaveDivisor(InstructionSet, std::uint32_t n, std::uint32_t last) {
    return HasDivisor(DivisorKernel::kRemainder, n, 2, last);
}

bool HasOddDivisor(InstructionSet, std::uint32_t m, std::uint32_t firstOdd, std::uint32_t lastOdd) {
    bool found = false;
    for (std::uint32_t o = firstOdd; o <= lastOdd; o += 2) {
        found = found || m % o == 0;
    }
    return found;
}
#endif

}  // namespace arvelon::primality
