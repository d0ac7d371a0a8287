// The AVX2 kernels behind DivisorKernels.h; call them only where the processor runs AVX2 and FMA.
#pragma once

#include <cstdint>

namespace arvelon::primality::avx2 {

// Each answers "does some j with first <= j <= last divide n" inside the domain of its
// DivisorKernel, trying every j.
bool FloatQuotientHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
bool ReciprocalHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
bool DoubleQuotientHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
bool ResidualHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
bool WideResidualHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);
bool ChainedReciprocalHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last);

}  // namespace arvelon::primality::avx2
