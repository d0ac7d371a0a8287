// The choice of odd-part kernel for an instruction set.
#include "primality/OddDivisors.h"

#include "primality/DivisorKernels.h"
#include "primality/OddDivisorTable.h"
#include "primality/OddDivisorsVector.h"

namespace arvelon::primality {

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
