// The odd-part kernels on AVX2: eight odd divisors at a time, below 2^32 and, reduced to 32 bits,
// below 2^40; four at a time, their products stepped, below 2^48.
#include <immintrin.h>

#include <cstdint>

#include "primality/KernelDispatch.h"
#include "primality/OddDivisorTable.h"
#include "primality/OddDivisors.h"
#include "primality/ReducedDivisorTable.h"
#include "primality/SteppedOddDivisorTable.h"

// AVX2 code under the rules of KernelDispatch.h; the scan comes after the switch, so that its
// instantiation with these lanes is AVX2 code too.
#pragma GCC push_options
#pragma GCC target("avx2")

#include "primality/OddDivisorScan.h"
#include "primality/ReducedDivisorScan.h"
#include "primality/SteppedOddDivisorScan.h"

namespace arvelon::primality::avx2 {
namespace {

struct Lanes {
    using Vector = __m256i;
    // All bits of a lane set while every product there was above its limit, clear once one was
    // not: AVX2 has "greater than" alone, so the lanes keep what has not been found.
    using Found = __m256i;
    static constexpr std::uint32_t kWidth = 8;

    static Vector Splat(std::uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
    static Vector Load(const std::uint32_t* entries) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(entries));
    }
    static Vector Products(Vector multiplier, std::uint32_t index) {
        return _mm256_mullo_epi32(multiplier, Load(&kOddDivisors.inverse[index]));
    }
    static Vector Least(Vector a, Vector b) { return _mm256_min_epi32(a, b); }
    static Found None() { return _mm256_set1_epi32(-1); }
    static bool Any(Found found) { return _mm256_testc_si256(found, None()) == 0; }
    static Found AtLimit(Found found, Vector products, std::uint32_t index) {
        return _mm256_and_si256(found,
                                _mm256_cmpgt_epi32(products, Load(&kOddDivisors.limit[index])));
    }
    // The lanes whose entries lie outside [first, end). Entries are below 2^31, so signed
    // comparisons order them.
    static Vector Outside(std::uint32_t index, std::uint32_t first, std::uint32_t end) {
        const Vector entries =
            _mm256_add_epi32(Splat(index), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        return _mm256_or_si256(_mm256_cmpgt_epi32(Splat(first), entries),
                               _mm256_cmpgt_epi32(entries, Splat(end - 1)));
    }
    static Found AtLimitInside(Found found, Vector products, std::uint32_t index,
                               std::uint32_t first, std::uint32_t end) {
        const Vector above = _mm256_cmpgt_epi32(products, Load(&kOddDivisors.limit[index]));
        return _mm256_and_si256(found, _mm256_or_si256(above, Outside(index, first, end)));
    }
    static Found AtThreshold(Found found, Vector least, std::uint32_t threshold) {
        return _mm256_and_si256(found, _mm256_cmpgt_epi32(least, Splat(threshold)));
    }
};

// The same lanes with the products of the reduced scan, and the lanes outside a range made the
// largest signed number, which no threshold reaches.
struct ReducedLanes : Lanes {
    struct Entries {
        Vector residue;
        Vector inverse;
    };
    static Entries Load(const ReducedDivisorTable& table, std::uint32_t index) {
        return {_mm256_load_si256(reinterpret_cast<const __m256i*>(table.ResiduesAt(index))),
                _mm256_load_si256(reinterpret_cast<const __m256i*>(table.InversesAt(index)))};
    }
    static Vector Products(Vector a, Vector b, const Entries& entries) {
        const Vector t = _mm256_add_epi32(_mm256_mullo_epi32(a, entries.residue), b);
        return _mm256_mullo_epi32(t, entries.inverse);
    }
    static Vector NoneLeast() { return Splat(0x7FFFFFFF); }
    static Vector LeastInside(Vector least, Vector products, std::uint32_t index,
                              std::uint32_t first, std::uint32_t end) {
        return Least(least, _mm256_blendv_epi8(products, NoneLeast(), Outside(index, first, end)));
    }
};

// 64-bit lanes for the stepped scan. AVX2 compares no unsigned 64-bit numbers, but it takes the
// unsigned minimum of 32-bit halves, and the scan reads the high halves alone
// (SteppedOddDivisorTable.h): a lane's high half is at most another's exactly when their minimum
// equals it.
struct SteppedLanes {
    static constexpr std::uint32_t kWalks = 4;
    using Vector = __m256i;
    // A lane's high half all ones once a product there was at most its limit or threshold.
    using Found = __m256i;
    static constexpr std::uint32_t kWidth = 4;

    struct Number {
        Vector low;
        Vector high;
    };
    static Number NumberOf(std::uint64_t m) {
        return {_mm256_set1_epi64x(static_cast<long long>(m & 0xFFFFFFFF)),
                _mm256_set1_epi64x(static_cast<long long>(m >> 32))};
    }
    // From the 32-bit halves, whose high product lies wholly above 2^64.
    static Vector Times(const Number& m, const std::uint64_t* entries) {
        const Vector x = _mm256_load_si256(reinterpret_cast<const __m256i*>(entries));
        const Vector cross = _mm256_add_epi64(_mm256_mul_epu32(m.low, _mm256_srli_epi64(x, 32)),
                                              _mm256_mul_epu32(m.high, x));
        return _mm256_add_epi64(_mm256_mul_epu32(m.low, x), _mm256_slli_epi64(cross, 32));
    }
    template <int kShift>
    static Vector TimesShifted(const Number& m, const std::uint64_t* entries) {
        return _mm256_slli_epi64(
            _mm256_mul_epu32(m.low, _mm256_load_si256(reinterpret_cast<const __m256i*>(entries))),
            kShift);
    }
    static Vector Add(Vector a, Vector b) { return _mm256_add_epi64(a, b); }
    static Vector Least(Vector a, Vector b) { return _mm256_min_epu32(a, b); }
    static Vector NoneLeast() { return _mm256_set1_epi64x(-1); }
    static Found None() { return _mm256_setzero_si256(); }
    static bool Any(Found found) {
        return _mm256_testz_si256(
                   found, _mm256_set1_epi64x(static_cast<long long>(0xFFFFFFFF00000000))) == 0;
    }
    // Each high half of a at most the one of b: all ones there.
    static Vector AtMost(Vector a, Vector b) {
        return _mm256_cmpeq_epi32(_mm256_min_epu32(a, b), a);
    }
    // All ones in the lanes from `from` up to `to`.
    static Vector Between(std::uint32_t from, std::uint32_t to) {
        const Vector lane = _mm256_setr_epi64x(0, 1, 2, 3);
        return _mm256_and_si256(
            _mm256_cmpgt_epi64(_mm256_set1_epi64x(to), lane),
            _mm256_cmpgt_epi64(lane, _mm256_set1_epi64x(static_cast<long long>(from) - 1)));
    }
    static Found AtLimitInside(Found found, Vector products, std::uint32_t index,
                               std::uint32_t from, std::uint32_t to) {
        const Vector limits =
            _mm256_load_si256(reinterpret_cast<const __m256i*>(&kSteppedOddDivisors.limit[index]));
        return _mm256_or_si256(found,
                               _mm256_and_si256(Between(from, to), AtMost(products, limits)));
    }
    static Vector LeastInside(Vector least, Vector products, std::uint32_t from, std::uint32_t to) {
        return _mm256_blendv_epi8(least, Least(least, products), Between(from, to));
    }
    static Found AtThreshold(Found found, Vector least, std::uint64_t threshold) {
        return _mm256_or_si256(
            found, AtMost(least, _mm256_set1_epi64x(static_cast<long long>(threshold))));
    }
};

}  // namespace

bool SteppedOddPartsHaveDivisor(std::uint64_t n, std::uint32_t last) {
    return scan::SteppedOddPartsHaveDivisor<SteppedLanes, Lanes>(n, last);
}

bool OddPartsHaveDivisor(std::uint32_t n, std::uint32_t last) {
    return scan::OddPartsHaveDivisor<Lanes>(n, last);
}

bool ReducedOddPartsHaveDivisor(const ReducedDivisorTable& table, std::uint64_t n,
                                std::uint32_t last) {
    return scan::ReducedOddPartsHaveDivisor<Lanes, ReducedLanes>(table, n, last);
}

bool OddRangeHasDivisor(std::uint32_t m, std::uint32_t first, std::uint32_t last) {
    return scan::OddRangeHasDivisor<Lanes>(m, first, last);
}

}  // namespace arvelon::primality::avx2

#pragma GCC pop_options
