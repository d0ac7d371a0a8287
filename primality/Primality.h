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
// kernels of some sets use where it holds n's divisors (ReducedDivisorTable.h): the same
// answers, sooner. The table is only read.
bool IsPrimeFast(std::uint64_t n, const ReducedDivisorTable* table);
bool IsPrimeFast(std::uint64_t n, InstructionSet set, const ReducedDivisorTable* table);

// The bound to make the table for, for a count whose candidates stay below countLimit, on the
// fastest set or a chosen one: 0 where that set needs none (its wide odd parts take the numbers
// the table would, or its stepped ones take every candidate: below 2^32 on AVX2, below 2^33 on
// AVX-512); past the numbers where that set's stepped odd parts take over from the table's
// kernel, those numbers' bound (2^40 on AVX2, 2^37 on AVX-512).
std::uint64_t FastTestTableBound(std::uint64_t countLimit);
std::uint64_t FastTestTableBound(std::uint64_t countLimit, InstructionSet set);

// The last divisor of the Fast test: the largest j with j*j <= n, below 2^32 for every n.
std::uint64_t LastFastDivisor(std::uint64_t n);

}  // namespace arvelon::primality
