// From a kernel family and an instruction set, or a divisor kernel, to the per-set code that runs
// it: the one place that knows which kernels this build holds.
#include "primality/KernelDispatch.h"

#include <iterator>
#include <stdexcept>
#include <string>

namespace arvelon::primality {
namespace {

// Each set's row, in the order of InstructionSet; a build without the vector kernels holds the
// portable row alone.
constexpr SetKernels kSetKernels[std::size(kInstructionSets)] = {
    {.divisorKernels = {portable::RemainderHasDivisor}},
#ifdef ARVELON_X86_KERNELS
    {.divisorKernels = {nullptr, avx2::FloatQuotientHasDivisor, avx2::ReciprocalHasDivisor,
                        avx2::DoubleQuotientHasDivisor, avx2::ResidualHasDivisor,
                        avx2::WideResidualHasDivisor, avx2::ChainedReciprocalHasDivisor},
     .oddParts = avx2::OddPartsHaveDivisor,
     .oddRange = avx2::OddRangeHasDivisor,
     .reducedOddParts = avx2::ReducedOddPartsHaveDivisor,
     .steppedOddParts = avx2::SteppedOddPartsHaveDivisor},
    {.oddParts = avx512::OddPartsHaveDivisor,
     .oddRange = avx512::OddRangeHasDivisor,
     .reducedOddParts = avx512::ReducedOddPartsHaveDivisor,
     .steppedOddParts = avx512::SteppedOddPartsHaveDivisor},
    // The IFMA set runs the AVX-512 lanes, and the wide odd parts besides.
    {.oddParts = avx512::OddPartsHaveDivisor,
     .oddRange = avx512::OddRangeHasDivisor,
     .wideOddParts = avx512ifma::WideOddPartsHaveDivisor,
     .reducedOddParts = avx512::ReducedOddPartsHaveDivisor,
     .steppedOddParts = avx512::SteppedOddPartsHaveDivisor},
#endif
};

}  // namespace

// The set's numeric value is the row number, with no range check. In a build without the vector
// kernels the rows past the portable one still exist, filled with null pointers, so the lookup
// itself succeeds for every set and the callers test the entry they want.
const SetKernels& KernelsOf(InstructionSet set) {
    return kSetKernels[static_cast<std::size_t>(set)];
}

// A kernel's number is its slot in the row of its own set, counted across the sets: the remainder
// kernel has slot 0 of the portable row, so the AVX2 row leaves slot 0 null and starts at 1.
bool HasDivisor(DivisorKernel kernel, std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    const auto entry =
        KernelsOf(KernelSet(kernel)).divisorKernels[static_cast<std::size_t>(kernel)];
    // This catches a kernel left out of the build; whether the processor can run it is not tested
    // here.
    if (entry == nullptr) {
        throw std::invalid_argument(std::string("the divisor kernel ") + KernelName(kernel) +
                                    " is not built for this processor");
    }
    return entry(n, first, last);
}

bool IsBuilt(KernelFamily family, InstructionSet set) {
    const SetKernels& kernels = KernelsOf(set);
    switch (family) {
        case KernelFamily::kOddParts:
            return kernels.oddParts != nullptr;
        case KernelFamily::kWideOddParts:
            return kernels.wideOddParts != nullptr;
        case KernelFamily::kReducedOddParts:
            return kernels.reducedOddParts != nullptr;
        case KernelFamily::kSteppedOddParts:
            return kernels.steppedOddParts != nullptr;
        case KernelFamily::kDivisions:
            break;
    }
    // The divisions answer true without a look at the row: the AVX-512 rows hold no divisor
    // kernels of their own, so a null test there would wrongly refuse them.
    return true;
}

bool FamilyHasDivisor(KernelFamily family, InstructionSet set, std::uint64_t n, std::uint32_t last,
                      const ReducedDivisorTable* table) {
    // Checked before the switch, so that no call below goes through a null pointer: the wide odd
    // parts on kAvx512, for instance, throw here.
    if (!IsBuilt(family, set)) {
        throw std::invalid_argument(std::string("no ") + FamilyName(family) +
                                    " kernels for the set " + SetName(set) + " in this build");
    }
    const SetKernels& kernels = KernelsOf(set);
    switch (family) {
        case KernelFamily::kOddParts:
            // The cast keeps n only below 2^32; 2^32 + 15 would be tried as 15.
            return kernels.oddParts(static_cast<std::uint32_t>(n), last);
        case KernelFamily::kWideOddParts:
            return kernels.wideOddParts(n, last);
        case KernelFamily::kReducedOddParts:
            // Only this case reads the table, so the other families can be given null.
            return kernels.reducedOddParts(*table, n, last);
        case KernelFamily::kSteppedOddParts:
            return kernels.steppedOddParts(n, last);
        case KernelFamily::kDivisions:
            break;
    }
    // This overload takes the set and not a kernel. The range starts at 2 because 1 divides every
    // n.
    return HasDivisor(set, n, 2, last);
}

}  // namespace arvelon::primality
