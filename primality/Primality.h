// The two trial-division primality tests behind the counting methods.
#pragma once

#include <cstdint>

#include "primality/InstructionSet.h"

namespace arvelon::primality {

class ReducedDivisorTable;

// Slow method: divides m by 2, 3, ... until a divisor is found or the divisor reaches m.
bool IsPrimeSlow(std::uint64_t m);

// Fast and Fastest methods: divides n by every j with j*j <= n and, on purpose, does not stop
// at the first divisor found, so every candidate of a size costs the same.
bool IsPrimeFast(std::uint64_t n);

// The same tests on a chosen instruction set, which must be supported; the ones above use the
// fastest this processor runs.
bool IsPrimeSlow(std::uint64_t m, InstructionSet set);
bool IsPrimeFast(std::uint64_t n, InstructionSet set);

// The Fast test with the table a count made ahead for its numbers (null for none), which the
// plan's rows that need it use where it holds n's divisors: the same answers, sooner. Which
// kernels take each number on each set, and why, is the plan (FastTestPlan.h). The table is only
// read.
bool IsPrimeFast(std::uint64_t n, const ReducedDivisorTable* table);
bool IsPrimeFast(std::uint64_t n, InstructionSet set, const ReducedDivisorTable* table);

// The bound to make the table for, for a count whose candidates stay below countLimit, on the
// fastest set or a chosen one: the end of the numbers its plan's rows take with a table, at most
// countLimit; 0 where they take none of the count's numbers.
std::uint64_t FastTestTableBound(std::uint64_t countLimit);
std::uint64_t FastTestTableBound(std::uint64_t countLimit, InstructionSet set);

// The last divisor of the Fast test: the largest j with j*j <= n, below 2^32 for every n.
std::uint64_t LastFastDivisor(std::uint64_t n);

}  // namespace arvelon::primality
