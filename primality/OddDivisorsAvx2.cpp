// The odd-part kernels on AVX2: eight odd divisors at a time, below 2^32 and, reduced to 32 bits,
// below 2^40.
#include <immintrin.h>

#include <cstdint>

#include "primality/KernelDispatch.h"
#include "primality/OddDivisorTable.h"
#include "primality/OddDivisors.h"
#include "primality/ReducedDivisorTable.h"

// AVX2 code under the rules of KernelDispatch.h; the scan comes after the switch, so that its
// instantiation with these lanes is AVX2 code too.
#pragma GCC push_options
#pragma GCC target("avx2")

#include "primality/OddDivisorScan.h"
#include "primality/ReducedDivisorScan.h"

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

}  // namespace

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
