// From a divisor kernel or an instruction set to the per-set code that runs it: the one place that
// knows which kernels this build holds.
#include "primality/KernelDispatch.h"

#include <stdexcept>
#include <string>

#include "primality/DivisorKernels.h"
#include "primality/OddDivisorTable.h"
#include "primality/OddDivisors.h"
#include "primality/ReducedDivisors.h"
#include "primality/SteppedOddDivisors.h"
#include "primality/WideOddDivisors.h"

namespace arvelon::primality {
namespace {

// True for the sets whose AVX2 or AVX-512 lanes this build holds; the IFMA set runs the AVX-512
// ones.
bool HasVectorLanes([[maybe_unused]] InstructionSet set) {
#ifdef ARVELON_X86_KERNELS
    return set == InstructionSet::kAvx2Fma || set == InstructionSet::kAvx512 ||
           set == InstructionSet::kAvx512Ifma;
#else
    return false;
#endif
}

[[noreturn]] void RejectSetWithoutOddParts(InstructionSet set) {
    throw std::invalid_argument(std::string("no odd-part kernels for the set ") + SetName(set));
}

}  // namespace

bool HasDivisor(DivisorKernel kernel, std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    switch (kernel) {
        case DivisorKernel::kRemainder:
            return portable::RemainderHasDivisor(n, first, last);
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
#endif
        default:
            break;
    }
    throw std::invalid_argument(std::string("the divisor kernel ") + KernelName(kernel) +
                                " is not built for this processor");
}

// Where the vector kernels are not built, no set has odd-part kernels and these two read no number.
bool OddPartsHaveDivisor(InstructionSet set, [[maybe_unused]] std::uint32_t n,
                         [[maybe_unused]] std::uint32_t last) {
    switch (set) {
#ifdef ARVELON_X86_KERNELS
        case InstructionSet::kAvx2Fma:
            return avx2::OddPartsHaveDivisor(n, last);
        case InstructionSet::kAvx512:
        case InstructionSet::kAvx512Ifma:
            return avx512::OddPartsHaveDivisor(n, last);
#endif
        default:
            break;
    }
    RejectSetWithoutOddParts(set);
}

bool HasOddDivisor(InstructionSet set, [[maybe_unused]] std::uint32_t m,
                   [[maybe_unused]] std::uint32_t firstOdd,
                   [[maybe_unused]] std::uint32_t lastOdd) {
    switch (set) {
#ifdef ARVELON_X86_KERNELS
        case InstructionSet::kAvx2Fma:
            return avx2::OddRangeHasDivisor(m, OddIndex(firstOdd), OddIndex(lastOdd));
        case InstructionSet::kAvx512:
        case InstructionSet::kAvx512Ifma:
            return avx512::OddRangeHasDivisor(m, OddIndex(firstOdd), OddIndex(lastOdd));
#endif
        default:
            break;
    }
    RejectSetWithoutOddParts(set);
}

bool HasWideOddParts([[maybe_unused]] InstructionSet set) {
#ifdef ARVELON_X86_KERNELS
    return set == InstructionSet::kAvx512Ifma;
#else
    return false;
#endif
}

bool WideOddPartsHaveDivisor(InstructionSet set, [[maybe_unused]] std::uint64_t n,
                             [[maybe_unused]] std::uint32_t last) {
    switch (set) {
#ifdef ARVELON_X86_KERNELS
        case InstructionSet::kAvx512Ifma:
            return avx512ifma::WideOddPartsHaveDivisor(n, last);
#endif
        default:
            break;
    }
    throw std::invalid_argument(std::string("no wide odd-part kernels for the set ") +
                                SetName(set));
}

bool HasReducedOddParts(InstructionSet set) {
    return HasVectorLanes(set);
}

bool ReducedOddPartsHaveDivisor(InstructionSet set,
                                [[maybe_unused]] const ReducedDivisorTable& table,
                                [[maybe_unused]] std::uint64_t n,
                                [[maybe_unused]] std::uint32_t last) {
    switch (set) {
#ifdef ARVELON_X86_KERNELS
        case InstructionSet::kAvx2Fma:
            return avx2::ReducedOddPartsHaveDivisor(table, n, last);
        case InstructionSet::kAvx512:
        case InstructionSet::kAvx512Ifma:
            return avx512::ReducedOddPartsHaveDivisor(table, n, last);
#endif
        default:
            break;
    }
    throw std::invalid_argument(std::string("no reduced odd-part kernels for the set ") +
                                SetName(set));
}

bool HasSteppedOddParts(InstructionSet set) {
    return HasVectorLanes(set);
}

bool SteppedOddPartsHaveDivisor(InstructionSet set, [[maybe_unused]] std::uint64_t n,
                                [[maybe_unused]] std::uint32_t last) {
    switch (set) {
#ifdef ARVELON_X86_KERNELS
        case InstructionSet::kAvx2Fma:
            return avx2::SteppedOddPartsHaveDivisor(n, last);
        case InstructionSet::kAvx512:
        case InstructionSet::kAvx512Ifma:
            return avx512::SteppedOddPartsHaveDivisor(n, last);
#endif
        default:
            break;
    }
    throw std::invalid_argument(std::string("no stepped odd-part kernels for the set ") +
                                SetName(set));
}

}  // namespace arvelon::primality
