// The odd-part kernels on AVX-512: sixteen odd divisors at a time, compared into mask registers,
// below 2^32 and, reduced to 32 bits, below 2^40; eight at a time, their products stepped, below
// 2^48.
#include <immintrin.h>

#include <cstdint>

#include "primality/KernelDispatch.h"
#include "primality/OddDivisorTable.h"
#include "primality/OddDivisors.h"
#include "primality/ReducedDivisorTable.h"
#include "primality/SteppedOddDivisorTable.h"

// AVX-512 F code under the rules of KernelDispatch.h; the scan comes after the switch, so that its
// instantiation with these lanes is AVX-512 code too.
#pragma GCC push_options
#pragma GCC target("avx512f")
// GCC 12 takes the deliberately undefined source of its own unmasked AVX-512 intrinsics for an
// uninitialised variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "primality/OddDivisorScan.h"
#include "primality/ReducedDivisorScan.h"
#include "primality/SteppedOddDivisorScan.h"

namespace arvelon::primality::avx512 {
namespace {

struct Lanes {
    using Vector = __m512i;
    using Found = __mmask16;  // a bit set for each lane that found a divisor
    static constexpr std::uint32_t kWidth = 16;

    static Vector Splat(std::uint32_t x) { return _mm512_set1_epi32(static_cast<int>(x)); }
    static Vector Load(const std::uint32_t* entries) { return _mm512_load_si512(entries); }
    static Vector Products(Vector multiplier, std::uint32_t index) {
        return _mm512_mullo_epi32(multiplier, Load(&kOddDivisors.inverse[index]));
    }
    static Vector Least(Vector a, Vector b) { return _mm512_min_epi32(a, b); }
    static Found None() { return 0; }
    static bool Any(Found found) { return found != 0; }
    static Found AtLimit(Found found, Vector products, std::uint32_t index) {
        return _kor_mask16(found,
                           _mm512_cmple_epi32_mask(products, Load(&kOddDivisors.limit[index])));
    }
    // The lanes whose entries lie in [first, end).
    static Found Inside(std::uint32_t index, std::uint32_t first, std::uint32_t end) {
        const std::uint32_t from = first > index ? first - index : 0;
        const std::uint32_t to = end - index < kWidth ? end - index : kWidth;
        return static_cast<Found>(((1u << to) - 1) & ~((1u << from) - 1));
    }
    // Only the lanes of [first, end) are compared.
    static Found AtLimitInside(Found found, Vector products, std::uint32_t index,
                               std::uint32_t first, std::uint32_t end) {
        return _kor_mask16(found, _mm512_mask_cmple_epi32_mask(Inside(index, first, end), products,
                                                               Load(&kOddDivisors.limit[index])));
    }
    static Found AtThreshold(Found found, Vector least, std::uint32_t threshold) {
        return _kor_mask16(found, _mm512_cmple_epi32_mask(least, Splat(threshold)));
    }
};

// The same lanes with the products of the reduced scan.
struct ReducedLanes : Lanes {
    struct Entries {
        Vector residue;
        Vector inverse;
    };
    static Entries Load(const ReducedDivisorTable& table, std::uint32_t index) {
        return {Lanes::Load(table.ResiduesAt(index)), Lanes::Load(table.InversesAt(index))};
    }
    static Vector Products(Vector a, Vector b, const Entries& entries) {
        return _mm512_mullo_epi32(_mm512_add_epi32(_mm512_mullo_epi32(a, entries.residue), b),
                                  entries.inverse);
    }
    static Vector NoneLeast() { return Splat(0x7FFFFFFF); }
    static Vector LeastInside(Vector least, Vector products, std::uint32_t index,
                              std::uint32_t first, std::uint32_t end) {
        return _mm512_mask_min_epi32(least, Inside(index, first, end), least, products);
    }
};

// 64-bit lanes for the stepped scan, whose lanes' high halves are compared through whole lanes:
// the limits and thresholds have their low halves all ones (SteppedOddDivisorTable.h).
struct SteppedLanes {
    static constexpr std::uint32_t kWalks = 8;
    using Vector = __m512i;
    using Found = __mmask8;  // a bit set for each lane that found a divisor
    static constexpr std::uint32_t kWidth = 8;

    struct Number {
        Vector low;
        Vector high;
    };
    static Number NumberOf(std::uint64_t m) {
        return {_mm512_set1_epi64(static_cast<long long>(m & 0xFFFFFFFF)),
                _mm512_set1_epi64(static_cast<long long>(m >> 32))};
    }
    // From the 32-bit halves, whose high product lies wholly above 2^64.
    static Vector Times(const Number& m, const std::uint64_t* entries) {
        const Vector x = _mm512_load_si512(entries);
        const Vector cross = _mm512_add_epi64(_mm512_mul_epu32(m.low, _mm512_srli_epi64(x, 32)),
                                              _mm512_mul_epu32(m.high, x));
        return _mm512_add_epi64(_mm512_mul_epu32(m.low, x), _mm512_slli_epi64(cross, 32));
    }
    template <int kShift>
    static Vector TimesShifted(const Number& m, const std::uint64_t* entries) {
        return _mm512_slli_epi64(_mm512_mul_epu32(m.low, _mm512_load_si512(entries)), kShift);
    }
    static Vector Add(Vector a, Vector b) { return _mm512_add_epi64(a, b); }
    static Vector Least(Vector a, Vector b) { return _mm512_min_epu64(a, b); }
    static Vector NoneLeast() { return _mm512_set1_epi64(-1); }
    static Found None() { return 0; }
    static bool Any(Found found) { return found != 0; }
    static Found Between(std::uint32_t from, std::uint32_t to) {
        return static_cast<Found>(((1u << to) - 1) & ~((1u << from) - 1));
    }
    static Found AtLimitInside(Found found, Vector products, std::uint32_t index,
                               std::uint32_t from, std::uint32_t to) {
        return found |
               _mm512_mask_cmple_epu64_mask(Between(from, to), products,
                                            _mm512_load_si512(&kSteppedOddDivisors.limit[index]));
    }
    static Vector LeastInside(Vector least, Vector products, std::uint32_t from, std::uint32_t to) {
        return _mm512_mask_min_epu64(least, Between(from, to), least, products);
    }
    static Found AtThreshold(Found found, Vector least, std::uint64_t threshold) {
        return found |
               _mm512_cmple_epu64_mask(least, _mm512_set1_epi64(static_cast<long long>(threshold)));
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

}  // namespace arvelon::primality::avx512

#pragma GCC diagnostic pop
#pragma GCC pop_options
