// The entry points of the per-set kernel files, and the one table that maps a kernel family and an
// instruction set (or a DivisorKernel) to the entry point that runs it.
//
// A vector kernel file (<Family>Avx2.cpp, <Family>Avx512.cpp) compiles its code for its set
// between `#pragma GCC push_options` and `#pragma GCC target(...)`, while the rest of the program
// stays plain x86-64 and runs on any such processor; its entry points are called only where the
// processor runs the set (InstructionSet.h). Everything it compiles for its set has internal
// linkage, templates included (instantiated with types of its unnamed namespace), and it calls no
// library templates: a shared inline function compiled there would get an AVX copy, which the
// linker could keep in place of the portable one for every caller. Its headers come before the
// switch, so their inline functions stay plain x86-64.
#pragma once

#include <cstddef>
#include <cstdint>

#include "primality/DivisorKernels.h"
#include "primality/FastTestPlan.h"
#include "primality/InstructionSet.h"

namespace arvelon::primality {

class ReducedDivisorTable;

// The divisor kernels (DivisorKernels.h): each answers "does some j with first <= j <= last
// divide n" inside the domain of its DivisorKernel, trying every j.
namespace portable {
bool RemainderHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
}  // namespace portable

namespace avx2 {
bool FloatQuotientHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
bool ReciprocalHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
bool DoubleQuotientHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
bool ResidualHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
bool WideResidualHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
bool ChainedReciprocalHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
}  // namespace avx2

// The odd-part kernels (OddDivisors.h): OddRangeHasDivisor answers whether some odd o with
// OddAt(firstIndex) <= o <= OddAt(lastIndex) divides m, for 1 <= m < 2^32, taking entries of the
// odd-divisor table (OddIndex), not the odd numbers themselves. ReducedOddPartsHaveDivisor is the
// Fast test below table.NumberBound() by the reduced scan (ReducedDivisorTable.h),
// SteppedOddPartsHaveDivisor the one below 2^48 by the stepped scan (SteppedOddDivisors.h).
namespace avx2 {
bool OddPartsHaveDivisor(std::uint32_t n, std::uint32_t last);
bool OddRangeHasDivisor(std::uint32_t m, std::uint32_t first, std::uint32_t last);
bool ReducedOddPartsHaveDivisor(const ReducedDivisorTable& table, std::uint64_t n,
                                std::uint32_t last);
bool SteppedOddPartsHaveDivisor(std::uint64_t n, std::uint32_t last);
}  // namespace avx2

namespace avx512 {
bool OddPartsHaveDivisor(std::uint32_t n, std::uint32_t last);
bool OddRangeHasDivisor(std::uint32_t m, std::uint32_t first, std::uint32_t last);
bool ReducedOddPartsHaveDivisor(const ReducedDivisorTable& table, std::uint64_t n,
                                std::uint32_t last);
bool SteppedOddPartsHaveDivisor(std::uint64_t n, std::uint32_t last);
}  // namespace avx512

// The wide odd-part kernels (WideOddDivisors.h).
namespace avx512ifma {
bool WideOddPartsHaveDivisor(std::uint64_t n, std::uint32_t last);
}  // namespace avx512ifma

// One set's entry points, null where this build holds none. A divisor kernel sits, by its
// DivisorKernel, in the row of its KernelSet; the AVX-512 sets run AVX2's.
struct SetKernels {
    bool (*divisorKernels[kDivisorKernelCount])(std::uint64_t n, std::uint64_t first,
                                                std::uint64_t last) = {};
    bool (*oddParts)(std::uint32_t n, std::uint32_t last) = nullptr;
    bool (*oddRange)(std::uint32_t m, std::uint32_t firstIndex, std::uint32_t lastIndex) = nullptr;
    bool (*wideOddParts)(std::uint64_t n, std::uint32_t last) = nullptr;
    bool (*reducedOddParts)(const ReducedDivisorTable& table, std::uint64_t n,
                            std::uint32_t last) = nullptr;
    bool (*steppedOddParts)(std::uint64_t n, std::uint32_t last) = nullptr;
};

const SetKernels& KernelsOf(InstructionSet set);

// True when this build holds the family's kernels for `set`. The division kernels are always
// there: HasDivisor(DivisorKernel, ...) refuses a kernel that is not.
bool IsBuilt(KernelFamily family, InstructionSet set);

// True when some j from 2 to `last` divides n, by the family's kernels on `set`, for n inside the
// family's domain (FamilyDomain), below table->NumberBound() for the reduced odd parts (which
// need the table), and 2 <= last <= LastFastDivisor(n). Every j is tried once and the cost
// depends on n's size alone. Requires `set` supported; throws std::invalid_argument where
// !IsBuilt(family, set).
bool FamilyHasDivisor(KernelFamily family, InstructionSet set, std::uint64_t n, std::uint32_t last,
                      const ReducedDivisorTable* table);

}  // namespace arvelon::primality
