// The Fast test's plan: which kernel family takes each number on each instruction set, with the
// measurement that placed each edge. Moving an edge is changing its row and its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "primality/InstructionSet.h"
#include "primality/OddDivisors.h"
#include "primality/ReducedDivisorTable.h"
#include "primality/SteppedOddDivisors.h"
#include "primality/WideOddDivisors.h"

namespace arvelon::primality {

// The ways the Fast test tries the divisors of one number.
enum class KernelFamily {
    kOddParts,         // OddDivisors.h
    kWideOddParts,     // WideOddDivisors.h
    kReducedOddParts,  // ReducedDivisorTable.h, with the table a count made
    kSteppedOddParts,  // SteppedOddDivisors.h
    kDivisions,        // the division kernels, HasDivisor(InstructionSet, ...) in DivisorKernels.h
};

constexpr const char* FamilyName(KernelFamily family) {
    switch (family) {
        case KernelFamily::kOddParts:
            return "odd-part";
        case KernelFamily::kWideOddParts:
            return "wide odd-part";
        case KernelFamily::kReducedOddParts:
            return "reduced odd-part";
        case KernelFamily::kSteppedOddParts:
            return "stepped odd-part";
        case KernelFamily::kDivisions:
            return "division";
    }
    return "unknown";
}

// The first number with a divisor to try (2 and 3 have none), and the last 64-bit number.
inline constexpr std::uint64_t kFirstPlannedNumber = 4;
inline constexpr std::uint64_t kLastPlannedNumber = ~std::uint64_t{0};

// The numbers a family is exact for, first to last.
struct NumberSpan {
    std::uint64_t first;
    std::uint64_t last;
};

constexpr NumberSpan FamilyDomain(KernelFamily family) {
    switch (family) {
        case KernelFamily::kOddParts:
            return {kFirstPlannedNumber, kOddPartNumberBound - 1};
        case KernelFamily::kWideOddParts:
            return {kOddPartNumberBound, kWideOddPartNumberBound - 1};
        case KernelFamily::kReducedOddParts:
            return {kOddPartNumberBound, kReducedNumberBound - 1};
        case KernelFamily::kSteppedOddParts:
            return {kOddPartNumberBound, kSteppedOddPartNumberBound - 1};
        case KernelFamily::kDivisions:
            return {kFirstPlannedNumber, kLastPlannedNumber};
    }
    return {1, 0};
}

// One row of the plan: on `set`, the numbers from `first` to `last` (inclusive, so that a row
// reaches 2^64 - 1) go to `family`; a row that needs the table only takes the numbers below the
// bound of the table a count made (ReducedDivisorTable::NumberBound()).
struct PlanRow {
    InstructionSet set;
    std::uint64_t first;
    std::uint64_t last;
    KernelFamily family;
    bool needsTable;
};

// The edges of the plan that no family's domain sets.
namespace plan {
inline constexpr std::uint64_t kTwoTo33 = std::uint64_t{1} << 33;
inline constexpr std::uint64_t kTwoTo37 = std::uint64_t{1} << 37;
inline constexpr std::uint64_t kFiveTimesTwoTo31 = 5 * (std::uint64_t{1} << 31);
}  // namespace plan

// The plan, each set's rows together; the first row of the set that takes a number decides it.
// The figures are ns a divisor from bench/primality_bench (FastPerDivisor and its neighbours),
// Release, January 2027, on the 15-processor AMD EPYC of the Zen 4 class.
inline constexpr PlanRow kFastTestPlan[] = {
    // The portable set divides one j at a time throughout.
    {InstructionSet::kPortable, kFirstPlannedNumber, kLastPlannedNumber, KernelFamily::kDivisions,
     false},

    {InstructionSet::kAvx2Fma, kFirstPlannedNumber, kOddPartNumberBound - 1,
     KernelFamily::kOddParts, false},
    // The reduced kernel to its end: 0.055 against the stepped 0.078 at 2^32, 0.054 against
    // 0.079 at 2^39.
    {InstructionSet::kAvx2Fma, kOddPartNumberBound, kReducedNumberBound - 1,
     KernelFamily::kReducedOddParts, true},
    // Without a table, just past 2^32 a walk has few stretches to share its start: the division
    // kernels 0.085 against the stepped 0.090 at 2^33.1, the stepped 0.086 against 0.092 at
    // 2^33.5.
    {InstructionSet::kAvx2Fma, kOddPartNumberBound, plan::kFiveTimesTwoTo31 - 1,
     KernelFamily::kDivisions, false},
    {InstructionSet::kAvx2Fma, plan::kFiveTimesTwoTo31, kSteppedOddPartNumberBound - 1,
     KernelFamily::kSteppedOddParts, false},
    {InstructionSet::kAvx2Fma, kSteppedOddPartNumberBound, kLastPlannedNumber,
     KernelFamily::kDivisions, false},

    {InstructionSet::kAvx512, kFirstPlannedNumber, kOddPartNumberBound - 1, KernelFamily::kOddParts,
     false},
    // The reduced kernel shares each load of its table among three levels from 2^33: below, only
    // the lowest level is past 2^32 and the stepped products cost less (0.041 against 0.048 at
    // 2^32); from between 2^36 and 2^37 on they cost less again (0.041 against 0.039 at 2^36,
    // 0.039 against 0.041 at 2^37).
    {InstructionSet::kAvx512, plan::kTwoTo33, plan::kTwoTo37 - 1, KernelFamily::kReducedOddParts,
     true},
    // The stepped products from 2^32 on: 0.041 against the division kernels' 0.086 at 2^32.
    {InstructionSet::kAvx512, kOddPartNumberBound, kSteppedOddPartNumberBound - 1,
     KernelFamily::kSteppedOddParts, false},
    {InstructionSet::kAvx512, kSteppedOddPartNumberBound, kLastPlannedNumber,
     KernelFamily::kDivisions, false},

    {InstructionSet::kAvx512Ifma, kFirstPlannedNumber, kOddPartNumberBound - 1,
     KernelFamily::kOddParts, false},
    // The wide kernel, with no table to make: 0.037 against the reduced 0.048 and the stepped
    // 0.041 at 2^32; up to between 2^36 and 2^37, where the stepped products cost less (0.039
    // against 0.042 at 2^37).
    {InstructionSet::kAvx512Ifma, kOddPartNumberBound, plan::kTwoTo37 - 1,
     KernelFamily::kWideOddParts, false},
    {InstructionSet::kAvx512Ifma, plan::kTwoTo37, kSteppedOddPartNumberBound - 1,
     KernelFamily::kSteppedOddParts, false},
    {InstructionSet::kAvx512Ifma, kSteppedOddPartNumberBound, kLastPlannedNumber,
     KernelFamily::kDivisions, false},
};

namespace plan {

constexpr std::size_t SetIndex(InstructionSet set) {
    return static_cast<std::size_t>(set);
}

inline constexpr std::size_t kSetCount = std::size(kInstructionSets);

// Where each set's rows start in kFastTestPlan (the row count for a set without rows).
struct SetStarts {
    std::size_t start[kSetCount];
};

constexpr SetStarts FindSetStarts() {
    SetStarts starts{};
    for (std::size_t s = 0; s < kSetCount; ++s) {
        starts.start[s] = std::size(kFastTestPlan);
        for (std::size_t r = std::size(kFastTestPlan); r-- > 0;) {
            if (SetIndex(kFastTestPlan[r].set) == s) {
                starts.start[s] = r;
            }
        }
    }
    return starts;
}

inline constexpr SetStarts kSetStarts = FindSetStarts();

constexpr bool Takes(const PlanRow& row, std::uint64_t n, std::uint64_t tableBound) {
    return n >= row.first && n <= row.last && (!row.needsTable || n < tableBound);
}

// True when the rows of `set` that run with a table bound of `tableBound` cover every number from
// kFirstPlannedNumber on.
constexpr bool Covers(InstructionSet set, std::uint64_t tableBound) {
    std::uint64_t next = kFirstPlannedNumber;
    for (std::size_t pass = 0; pass < std::size(kFastTestPlan); ++pass) {
        for (const PlanRow& row : kFastTestPlan) {
            if (row.set == set && Takes(row, next, tableBound)) {
                if (row.last == kLastPlannedNumber) {
                    return true;
                }
                next = row.needsTable && tableBound - 1 < row.last ? tableBound : row.last + 1;
            }
        }
    }
    return false;
}

constexpr bool EveryRowInsideItsDomain() {
    for (const PlanRow& row : kFastTestPlan) {
        const NumberSpan domain = FamilyDomain(row.family);
        if (row.first > row.last || row.first < domain.first || row.last > domain.last) {
            return false;
        }
    }
    return true;
}

constexpr bool EachSetsRowsTogether() {
    for (std::size_t r = 1; r < std::size(kFastTestPlan); ++r) {
        const InstructionSet set = kFastTestPlan[r].set;
        if (set != kFastTestPlan[r - 1].set && kSetStarts.start[SetIndex(set)] != r) {
            return false;
        }
    }
    return true;
}

constexpr bool EverySetCovered() {
    for (const InstructionSet set : kInstructionSets) {
        if (!Covers(set, 0) || !Covers(set, kReducedNumberBound)) {
            return false;
        }
    }
    return true;
}

static_assert(EveryRowInsideItsDomain(), "a row of the plan leaves its family's domain");
static_assert(EachSetsRowsTogether(), "a set's rows of the plan are apart");
static_assert(EverySetCovered(),
              "a set's rows leave numbers from 4 to 2^64 - 1 to no family, with the table or "
              "without it");

}  // namespace plan

// The row that takes n on `set` with a table for the numbers below tableBound (0 for none), for
// n >= kFirstPlannedNumber.
constexpr const PlanRow& FastTestRow(InstructionSet set, std::uint64_t n,
                                     std::uint64_t tableBound) {
    std::size_t r = plan::kSetStarts.start[plan::SetIndex(set)];
    while (!plan::Takes(kFastTestPlan[r], n, tableBound)) {
        ++r;
    }
    return kFastTestPlan[r];
}

}  // namespace arvelon::primality
