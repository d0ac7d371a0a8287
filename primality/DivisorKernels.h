// Exact answers to "does some j from first to last divide n", trying every such j.
#pragma once

#include <cstddef>
#include <cstdint>

#include "primality/InstructionSet.h"

namespace arvelon::primality {

// The ways of trying a range of divisors. Every kernel tries each j of the range and none stops
// at a divisor, so its cost depends only on the length of the range. The vector kernels are
// exact only inside their domains, given with the bounds below; DivisorKernelsAvx2.cpp holds
// the argument for each bound.
enum class DivisorKernel {
    kRemainder,       // 64-bit `%`, one j at a time: every n
    kFloatQuotient,   // AVX2, 8 j at a time: n < kFloatQuotientBound
    kReciprocal,      // AVX2, 8 j at a time: ReciprocalFirstDivisor(n) <= j <
                      //   kReciprocalDivisorBound
    kDoubleQuotient,  // AVX2, 4 j at a time: n < kDoubleQuotientBound
    kResidual,        // AVX2, 8 j at a time: n >> kResidualQuotientBits < j < kResidualDivisorBound
    kWideResidual,    // AVX2, 4 j at a time: n >> kWideQuotientBits < j < kWideDivisorBound
    kChainedReciprocal,  // AVX2, 4 j at a time: ChainedFirstDivisor(n) <= j < kWideDivisorBound
};

inline constexpr std::size_t kDivisorKernelCount =
    static_cast<std::size_t>(DivisorKernel::kChainedReciprocal) + 1;

// The kernel's name, as tests and errors print it.
constexpr const char* KernelName(DivisorKernel kernel) {
    switch (kernel) {
        case DivisorKernel::kRemainder:
            return "Remainder";
        case DivisorKernel::kFloatQuotient:
            return "FloatQuotient";
        case DivisorKernel::kReciprocal:
            return "Reciprocal";
        case DivisorKernel::kDoubleQuotient:
            return "DoubleQuotient";
        case DivisorKernel::kResidual:
            return "Residual";
        case DivisorKernel::kWideResidual:
            return "WideResidual";
        case DivisorKernel::kChainedReciprocal:
            return "ChainedReciprocal";
    }
    return "Unknown";
}

// Numbers below 2^24 are exact in float, below 2^53 in double.
inline constexpr std::uint64_t kFloatQuotientBound = std::uint64_t{1} << 24;
inline constexpr std::uint64_t kDoubleQuotientBound = std::uint64_t{1} << 53;
// The reciprocal kernel multiplies by 1/j from a table of the divisors below 2^16, which holds
// every divisor of the Fast test below 2^32, and needs n < 2^24 or n / j < 2^21: its domain
// starts at ReciprocalFirstDivisor(n).
inline constexpr std::uint64_t kReciprocalDivisorBound = std::uint64_t{1} << 16;
inline constexpr int kReciprocalQuotientBits = 21;

constexpr std::uint64_t ReciprocalFirstDivisor(std::uint64_t n) {
    return n < kFloatQuotientBound ? 2 : (n >> kReciprocalQuotientBits) + 1;
}

// The residual kernel needs n / j < 2^24 and j exact in float; the wide one, for any n,
// n / j < 2^51 and j below 2^32.
inline constexpr int kResidualQuotientBits = 24;
inline constexpr std::uint64_t kResidualDivisorBound = kFloatQuotientBound;
inline constexpr int kWideQuotientBits = 51;
inline constexpr std::uint64_t kWideDivisorBound = std::uint64_t{1} << 32;
// The chained reciprocal kernel refines each 1/j from the one of the divisor 32 below, which is
// close enough from 2^20 on, and needs n / j < 2^42.
inline constexpr std::uint64_t kChainedLeastDivisor = std::uint64_t{1} << 20;
inline constexpr int kChainedQuotientBits = 42;

constexpr std::uint64_t ChainedFirstDivisor(std::uint64_t n) {
    const std::uint64_t aboveQuotient = (n >> kChainedQuotientBits) + 1;
    return aboveQuotient > kChainedLeastDivisor ? aboveQuotient : kChainedLeastDivisor;
}

// The instruction set a kernel runs on.
InstructionSet KernelSet(DivisorKernel kernel);

// True when some j with first <= j <= last divides n. Requires 2 <= first <= last < n, n and
// the whole range inside the kernel's domain, and the kernel's set supported; throws
// std::invalid_argument for a kernel this build holds no code for. Defined in KernelDispatch.cpp,
// beside the other dispatch.
bool HasDivisor(DivisorKernel kernel, std::uint64_t n, std::uint64_t first, std::uint64_t last);

// The same answer for any 2 <= first <= last < n, from the fastest kernels of `set` that are
// exact for each part of the range; the AVX-512 set runs the AVX2 kernels here. Requires `set`
// supported.
bool HasDivisor(InstructionSet set, std::uint64_t n, std::uint64_t first, std::uint64_t last);

}  // namespace arvelon::primality
