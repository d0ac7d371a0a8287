// The AVX2 divisibility kernels: four or eight divisors at a time, no integer division.
#include <immintrin.h>

#include "primality/DivisorKernels.h"
#include "primality/KernelDispatch.h"

// Everything below is AVX2 and FMA code, under the rules of KernelDispatch.h.
//
// Every argument below takes the rounding mode to be round-to-nearest, the default, which the
// program never changes: a correctly rounded result x' of x then has |x' - x| <= |x| * u, with
// u = 2^-24 in float and 2^-53 in double.
#pragma GCC push_options
#pragma GCC target("avx2,fma")

namespace arvelon::primality::avx2 {
namespace {

// Eight float lanes.
struct FloatLanes {
    using Vector = __m256;
    static constexpr int kWidth = 8;
    static Vector Splat(std::uint64_t x) { return _mm256_set1_ps(static_cast<float>(x)); }
    // x to x + 7, exact for x < 2^24 - 7.
    static Vector From(std::uint64_t x) {
        return _mm256_add_ps(Splat(x), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static Vector Add(Vector a, Vector b) { return _mm256_add_ps(a, b); }
    static Vector KeepUpTo(Vector mask, Vector j, Vector last) {
        return _mm256_and_ps(mask, _mm256_cmp_ps(j, last, _CMP_LE_OQ));
    }
    static Vector Or(Vector a, Vector b) { return _mm256_or_ps(a, b); }
    static Vector None() { return _mm256_setzero_ps(); }
    static bool Any(Vector mask) { return _mm256_movemask_ps(mask) != 0; }
    static Vector Divide(Vector a, Vector b) { return _mm256_div_ps(a, b); }
    static Vector IsWhole(Vector x) {
        return _mm256_cmp_ps(x, _mm256_round_ps(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC),
                             _CMP_EQ_OQ);
    }
};

// Four double lanes.
struct DoubleLanes {
    using Vector = __m256d;
    static constexpr int kWidth = 4;
    static Vector Splat(std::uint64_t x) { return _mm256_set1_pd(static_cast<double>(x)); }
    // x to x + 3, exact for x < 2^53 - 3.
    static Vector From(std::uint64_t x) {
        return _mm256_add_pd(Splat(x), _mm256_setr_pd(0, 1, 2, 3));
    }
    static Vector Add(Vector a, Vector b) { return _mm256_add_pd(a, b); }
    static Vector KeepUpTo(Vector mask, Vector j, Vector last) {
        return _mm256_and_pd(mask, _mm256_cmp_pd(j, last, _CMP_LE_OQ));
    }
    static Vector Or(Vector a, Vector b) { return _mm256_or_pd(a, b); }
    static Vector None() { return _mm256_setzero_pd(); }
    static bool Any(Vector mask) { return _mm256_movemask_pd(mask) != 0; }
    static Vector Divide(Vector a, Vector b) { return _mm256_div_pd(a, b); }
    static Vector IsWhole(Vector x) {
        return _mm256_cmp_pd(x, _mm256_round_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC),
                             _CMP_EQ_OQ);
    }
};

// Eight 32-bit integer lanes; the divisors stay below 2^24, so they are positive.
struct Int32Lanes {
    using Vector = __m256i;
    static constexpr int kWidth = 8;
    static Vector Splat(std::uint64_t x) {
        return _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(x)));
    }
    // x to x + 7.
    static Vector From(std::uint64_t x) {
        return _mm256_add_epi32(Splat(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static Vector Add(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
    static Vector KeepUpTo(Vector mask, Vector j, Vector last) {
        return _mm256_andnot_si256(_mm256_cmpgt_epi32(j, last), mask);
    }
    static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static Vector None() { return _mm256_setzero_si256(); }
    static bool Any(Vector mask) { return _mm256_movemask_epi8(mask) != 0; }
};

// j divides n exactly when the rounded quotient n / j is whole, for n below 1/u (2^24 in float,
// 2^53 in double). Then n and every j <= n are exact. If j divides n, n / j is a whole number
// below 1/u, which rounding leaves as it is. If not, n / j = k + f / j with 0 < f < j, so it lies
// at least 1/j from every whole number, while rounding moves it by at most (n / j) * u < 1/j:
// the rounded quotient is not whole.
template <class Lanes>
struct WholeQuotient {
    using Vector = typename Lanes::Vector;
    Vector n;
    Vector Estimate(Vector j) const { return Lanes::Divide(n, j); }
    Vector Divides(Vector, Vector quotient) const { return Lanes::IsWhole(quotient); }
};

// j divides n exactly when the 32-bit residual r = n - q * j of a near quotient q is -j, 0 or j,
// for n / j < 2^24 and j < 2^24 (so n < 2^48). j is exact in float; n' = n rounded to float is
// within n * 2^-24, so n' / j is within (n / j) * 2^-24 < 1 of n / j, and below 2^24 + 1.
// Rounding n' / j to a float p moves it by at most 1/2 where floats are 1 apart (below 2^24);
// above 2^24 it gives p = 2^24, less than 1 from n / j. Rounding p to the nearest whole q adds
// at most 1/2: |q - n / j| < 2, so -2j < r < 2j, well inside 32 bits, and r computed modulo
// 2^32 from the low 32 bits of n is exact. If j divides n, q is within 1 of the whole n / j, so
// r is -j, 0 or j. If not, no n - q * j is a multiple of j, so r is none of them.
struct Residual {
    __m256 n;
    __m256i nLow;
    __m256i Estimate(__m256i j) const {
        return _mm256_cvtps_epi32(_mm256_div_ps(n, _mm256_cvtepi32_ps(j)));
    }
    __m256i Divides(__m256i j, __m256i q) const {
        const __m256i r = _mm256_abs_epi32(_mm256_sub_epi32(nLow, _mm256_mullo_epi32(q, j)));
        return _mm256_or_si256(_mm256_cmpeq_epi32(r, _mm256_setzero_si256()),
                               _mm256_cmpeq_epi32(r, j));
    }
};

// A whole double from 0 to 2^52 - 1 as a 64-bit integer: adding 2^52 leaves the number itself
// as the stored fraction bits, and subtracting the bits of 2^52 leaves only those.
__m256i WholeToInt64(__m256d x) {
    const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
    return _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(x, twoTo52)),
                            _mm256_castpd_si256(twoTo52));
}

// j divides n exactly when the 64-bit residual r = n - q * j of q = floor(p), p the rounded
// quotient n' / j, is 0 or j, for any n, n / j < 2^51 and j < 2^32. n' = n rounded to double is
// within n * 2^-53 of n, so n' / j is within (n / j) * 2^-53 < 1/4 of n / j, and rounding the
// division adds at most (n' / j) * 2^-53 < (1 + 2^-53) / 4: p is less than 1 from n / j, so
// n / j - 2 < q < n / j + 1 and -j < r < 2j. q (below 2^52) and j are whole doubles and convert
// exactly; q * j and r are computed modulo 2^64 from 32-bit halves, which is exact for r. If j
// divides n, q is n / j - 1 or n / j, so r is j or 0. If not, no n - q * j is a multiple of j.
struct WideResidual {
    __m256d n;
    __m256i nBits;
    __m256d Estimate(__m256d j) const {
        return _mm256_round_pd(_mm256_div_pd(n, j), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    }
    __m256d Divides(__m256d j, __m256d q) const {
        const __m256i whole = WholeToInt64(q);
        const __m256i divisor = WholeToInt64(j);
        const __m256i low = _mm256_mul_epu32(whole, divisor);
        const __m256i high = _mm256_mul_epu32(_mm256_srli_epi64(whole, 32), divisor);
        const __m256i product = _mm256_add_epi64(low, _mm256_slli_epi64(high, 32));
        const __m256i r = _mm256_sub_epi64(nBits, product);
        return _mm256_castsi256_pd(_mm256_or_si256(_mm256_cmpeq_epi64(r, _mm256_setzero_si256()),
                                                   _mm256_cmpeq_epi64(r, divisor)));
    }
};

// Tries every j from first to last, kWidth lanes at a time. A kernel estimates something per
// divisor, such as a quotient, and then decides from it whether the divisor divides.
template <class Lanes, class Kernel>
bool AnyDivides(const Kernel& kernel, std::uint64_t first, std::uint64_t last) {
    using Vector = typename Lanes::Vector;
    const Vector step = Lanes::Splat(Lanes::kWidth);
    const Vector twoSteps = Lanes::Splat(2 * Lanes::kWidth);
    Vector j = Lanes::From(first);
    Vector next = Lanes::Add(j, step);
    Vector found = Lanes::None();
    std::uint64_t left = last - first + 1;
    // Two vectors a round, with the estimates (the slow division) made one round ahead: the
    // decisions never wait for them, and the loop-carried additions never wait for anything. The
    // estimates of the round after the last are made and dropped.
    auto estimate = kernel.Estimate(j);
    auto nextEstimate = kernel.Estimate(next);
    for (; left >= 2 * Lanes::kWidth; left -= 2 * Lanes::kWidth) {
        const Vector ahead = Lanes::Add(j, twoSteps);
        const Vector nextAhead = Lanes::Add(next, twoSteps);
        const auto aheadEstimate = kernel.Estimate(ahead);
        const auto nextAheadEstimate = kernel.Estimate(nextAhead);
        found = Lanes::Or(
            found, Lanes::Or(kernel.Divides(j, estimate), kernel.Divides(next, nextEstimate)));
        j = ahead;
        next = nextAhead;
        estimate = aheadEstimate;
        nextEstimate = nextAheadEstimate;
    }
    // The last one or two vectors, whose estimates are made: lanes past `last` are dropped. Both
    // are always decided, so the end of the range costs no branch that could be mispredicted.
    const Vector lastLanes = Lanes::Splat(last);
    found = Lanes::Or(found, Lanes::KeepUpTo(kernel.Divides(j, estimate), j, lastLanes));
    found = Lanes::Or(found, Lanes::KeepUpTo(kernel.Divides(next, nextEstimate), next, lastLanes));
    return Lanes::Any(found);
}

// A table of floats indexed by divisor, folded by the compiler, which rounds to nearest. It
// starts at a vector's boundary, so no load of eight entries from a multiple of eight crosses a
// cache line.
template <std::uint64_t kSize>
struct alignas(32) FloatTable {
    float entry[kSize];
};

template <std::uint64_t kSize, class Entry>
constexpr FloatTable<kSize> MakeTable(Entry entry) {
    FloatTable<kSize> table{};
    for (std::uint64_t j = 1; j < kSize; ++j) {
        table.entry[j] = entry(j);
    }
    return table;
}

// 1/j rounded to float for every j below kReciprocalDivisorBound, with eight more entries so
// that the last vector's load stays inside.
constexpr auto kReciprocals = MakeTable<kReciprocalDivisorBound + 8>(
    [](std::uint64_t j) { return 1.0f / static_cast<float>(j); });

// The divisors themselves below 4096, every one of the Fast test's below 2^24. With them, the
// two tables fill the first-level cache (32 KB here), where loading a vector of divisors costs
// less than counting it in a register: about 10% a candidate below 2^24. Beyond it, divisors
// are counted: a table of them would double the memory a long range streams through.
constexpr std::uint64_t kTabledDivisorBound = 4096;
constexpr auto kDivisors =
    MakeTable<kTabledDivisorBound>([](std::uint64_t j) { return static_cast<float>(j); });

// The eight divisors from `from`, a multiple of eight, up to kTabledDivisorBound.
__m256 Divisors(std::uint64_t from) {
    return _mm256_load_ps(&kDivisors.entry[from]);
}

// j divides n exactly when t = h - k * j equals -l, where h is n rounded to float, l = n - h,
// r = 1/j rounded and k the whole number nearest to h * r, for j < 2^16 and either n < 2^24 or
// n / j < 2^21 (so n < 2^37). j is exact in float, r = (1/j)(1 + d) with |d| <= 2^-24, and
// |l| <= n * 2^-24 is a whole number below 2^13, exact in float.
// - Below 2^24, l = 0 and n / j < 2^23, so |h * r - n / j| <= (n / j) * 2^-24 < 1/2.
// - Above, |h * r - n / j| <= (h / j) * 2^-24 + |l| / j <= (n / j) * 2^-23 * (1 + 2^-25) < 1/4.
// Either way h * r < 2^23. Adding 2^23 in one fused rounding lands in [2^23, 2^24], where floats
// are the whole numbers: the sum is 2^23 + k for the whole k nearest to h * r, and subtracting
// 2^23 leaves k exactly. Then |n - k * j| <= j * (1/2 + 1/2), so t, a whole number with
// |t| <= j + |l| < 2^24, is computed exactly by the fused multiply-add, and so is t + l = n - k *
// j. If j divides n, k is the whole n / j, as h * r is nearer to it than 1/2, and n - k * j = 0. If
// not, n - k * j is a whole number other than 0. A sum or fused multiply-add that is exactly 0 is
// +0 when rounding to nearest, so the remainder's bits are all zero exactly when j divides n.
template <bool kRoundedNumber>
struct NearestQuotient {
    __m256 high;
    __m256 low;
    // The remainders of the eight divisors `j`, which start at `from`.
    __m256i Remainder(__m256 j, std::uint64_t from) const {
        const __m256 shift = _mm256_set1_ps(8388608.0f);
        const __m256 r = _mm256_load_ps(&kReciprocals.entry[from]);
        const __m256 k = _mm256_sub_ps(_mm256_fmadd_ps(high, r, shift), shift);
        const __m256 t = _mm256_fnmadd_ps(k, j, high);
        return _mm256_castps_si256(kRoundedNumber ? _mm256_add_ps(t, low) : t);
    }
    // The least remainder of a round: four vectors of divisors, from `from` on.
    __m256i RoundLeast(__m256 j0, __m256 j1, __m256 j2, __m256 j3, std::uint64_t from) const {
        constexpr int kWidth = FloatLanes::kWidth;
        return _mm256_min_epu32(
            _mm256_min_epu32(Remainder(j0, from), Remainder(j1, from + kWidth)),
            _mm256_min_epu32(Remainder(j2, from + 2 * kWidth), Remainder(j3, from + 3 * kWidth)));
    }
};

// Tries every j from first to last with the nearest quotient, eight at a time from multiples of
// eight. The remainders' bits are kept as their unsigned least, which is 0 once some j divides n.
template <bool kRoundedNumber>
bool NearestQuotientHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    const float high = static_cast<float>(n);
    const auto low = static_cast<std::int64_t>(n - static_cast<std::uint64_t>(high));
    const NearestQuotient<kRoundedNumber> kernel{_mm256_set1_ps(high),
                                                 _mm256_set1_ps(static_cast<float>(low))};
    constexpr int kWidth = FloatLanes::kWidth;
    // The remainders of the eight divisors from `from`, with the bits of those outside
    // [first, last] set, so that none of them is 0.
    const __m256 firstLanes = FloatLanes::Splat(first);
    const __m256 lastLanes = FloatLanes::Splat(last);
    const auto inRange = [&kernel, firstLanes, lastLanes](std::uint64_t from) {
        const __m256 j = FloatLanes::From(from);
        const __m256 outside = _mm256_or_ps(_mm256_cmp_ps(j, firstLanes, _CMP_LT_OQ),
                                            _mm256_cmp_ps(j, lastLanes, _CMP_GT_OQ));
        return _mm256_or_si256(kernel.Remainder(j, from), _mm256_castps_si256(outside));
    };
    std::uint64_t from = first - first % kWidth;
    __m256i least = inRange(from);
    from += kWidth;
    // Four vectors a round with one loop test: the arithmetic per vector is short enough that
    // the loop's own instructions would otherwise cost as much.
    constexpr std::uint64_t kRound = 4 * kWidth;
    std::uint64_t rounds = from <= last ? (last - from + 1) / kRound : 0;
    if (last < kTabledDivisorBound) {
        for (; rounds > 0; --rounds, from += kRound) {
            least =
                _mm256_min_epu32(least, kernel.RoundLeast(Divisors(from), Divisors(from + kWidth),
                                                          Divisors(from + 2 * kWidth),
                                                          Divisors(from + 3 * kWidth), from));
        }
    } else {
        // Each vector has its own divisors, which step on by a round.
        const __m256 roundStep = FloatLanes::Splat(kRound);
        __m256 j0 = FloatLanes::From(from);
        __m256 j1 = FloatLanes::From(from + kWidth);
        __m256 j2 = FloatLanes::From(from + 2 * kWidth);
        __m256 j3 = FloatLanes::From(from + 3 * kWidth);
        for (; rounds > 0; --rounds, from += kRound) {
            least = _mm256_min_epu32(least, kernel.RoundLeast(j0, j1, j2, j3, from));
            j0 = FloatLanes::Add(j0, roundStep);
            j1 = FloatLanes::Add(j1, roundStep);
            j2 = FloatLanes::Add(j2, roundStep);
            j3 = FloatLanes::Add(j3, roundStep);
        }
    }
    for (; from <= last && last - from >= kWidth - 1; from += kWidth) {
        least = _mm256_min_epu32(least, kernel.Remainder(FloatLanes::From(from), from));
    }
    if (from <= last) {
        least = _mm256_min_epu32(least, inRange(from));
    }
    return Int32Lanes::Any(_mm256_cmpeq_epi32(least, _mm256_setzero_si256()));
}

// j divides n exactly when t = h - k * j equals -l, where h is n with its low 11 bits cleared
// (exact in double), l those bits, r = (1/j)(1 + d) and k the whole number nearest to h * r, for
// 2^20 <= j < 2^32 and n / j < 2^42, when |d| < 2^-44.8.
// r comes from the reciprocal p of the divisor 32 below (the same lane a round before), by
// e = 1 - j * p and r = p * (1 + e + e^2) = (1/j)(1 - e^3), where each fused step rounds once,
// adding under 2^-52 to d. |e| <= 32 / (j - 32) plus p's own error, below 2^-14.99, so
// |d| < 2^-44.97 + 2^-52 whatever p's error was: errors do not build up along a chain, whose
// first reciprocals are divided exactly. Then |h * r - n / j| <= (n / j) * |d| + l / j
// < 2^-2.8 + 2^-9, below 1/2, and adding 1.5 * 2^52 to h * r in one fused rounding, in
// [2^52, 2^53] where doubles are the whole numbers, gives 1.5 * 2^52 + k exactly.
// |n - k * j| < j, so t, a whole number below 2^33, is computed exactly. t = -l means n = k * j;
// if j divides n, k is n / j and t = -l.
// Eight chains a round keep the three dependent steps of each refinement from holding up the
// next round.
constexpr int kChainedChains = 8;

struct ChainedReciprocal {
    __m256d high;
    __m256d negatedLow;
    __m256d Divides(__m256d j, __m256d r) const {
        const __m256d shift = _mm256_set1_pd(6755399441055744.0);
        const __m256d k = _mm256_sub_pd(_mm256_fmadd_pd(high, r, shift), shift);
        return _mm256_cmp_pd(_mm256_fnmadd_pd(k, j, high), negatedLow, _CMP_EQ_OQ);
    }
    // 1/j from the reciprocal of j - 32.
    static __m256d Refine(__m256d j, __m256d below) {
        const __m256d e = _mm256_fnmadd_pd(j, below, _mm256_set1_pd(1.0));
        return _mm256_fmadd_pd(below, _mm256_fmadd_pd(e, e, e), below);
    }
};

template <class Lanes>
bool WholeQuotientHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    return AnyDivides<Lanes>(WholeQuotient<Lanes>{Lanes::Splat(n)}, first, last);
}

}  // namespace

bool FloatQuotientHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    return WholeQuotientHasDivisor<FloatLanes>(n, first, last);
}

bool ReciprocalHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    // Below 2^24 n is exact in float, and the remainder needs no correction.
    return n < kFloatQuotientBound ? NearestQuotientHasDivisor<false>(n, first, last)
                                   : NearestQuotientHasDivisor<true>(n, first, last);
}

bool DoubleQuotientHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    return WholeQuotientHasDivisor<DoubleLanes>(n, first, last);
}

bool ResidualHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    return AnyDivides<Int32Lanes>(Residual{FloatLanes::Splat(n), Int32Lanes::Splat(n)}, first,
                                  last);
}

bool WideResidualHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    const WideResidual kernel{DoubleLanes::Splat(n), _mm256_set1_epi64x(static_cast<long long>(n))};
    return AnyDivides<DoubleLanes>(kernel, first, last);
}

bool ChainedReciprocalHasDivisor(std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    constexpr std::uint64_t kLowBits = 0x7FF;
    const ChainedReciprocal kernel{DoubleLanes::Splat(n & ~kLowBits),
                                   _mm256_set1_pd(-static_cast<double>(n & kLowBits))};
    // Each chain takes four divisors a round and steps on by a round; its first reciprocals are
    // divided.
    constexpr int kWidth = DoubleLanes::kWidth;
    constexpr std::uint64_t kRound = kChainedChains * kWidth;
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d roundStep = DoubleLanes::Splat(kRound);
    __m256d j[kChainedChains];
    __m256d r[kChainedChains];
    for (int c = 0; c < kChainedChains; ++c) {
        j[c] = DoubleLanes::From(first + c * kWidth);
        r[c] = _mm256_div_pd(one, j[c]);
    }
    __m256d found = DoubleLanes::None();
    for (std::uint64_t rounds = (last - first + 1) / kRound; rounds > 0; --rounds) {
        for (int c = 0; c < kChainedChains; ++c) {
            found = _mm256_or_pd(found, kernel.Divides(j[c], r[c]));
            j[c] = DoubleLanes::Add(j[c], roundStep);
            r[c] = ChainedReciprocal::Refine(j[c], r[c]);
        }
    }
    // Fewer than a round's divisors are left: each chain's next four, lanes past `last` dropped.
    const __m256d lastLanes = DoubleLanes::Splat(last);
    for (int c = 0; c < kChainedChains; ++c) {
        found =
            _mm256_or_pd(found, DoubleLanes::KeepUpTo(kernel.Divides(j[c], r[c]), j[c], lastLanes));
    }
    return DoubleLanes::Any(found);
}

}  // namespace arvelon::primality::avx2

#pragma GCC pop_options
