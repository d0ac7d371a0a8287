// The wide odd-part kernel on AVX-512 with IFMA: the Fast test for 2^32 <= n < 2^48, eight odd
// divisors at a time by their inverses modulo 2^52, each stepped from a small fixed table.
#include <immintrin.h>

#include <cstdint>

#include "primality/KernelDispatch.h"
#include "primality/OddDivisorTable.h"
#include "primality/OddDivisors.h"
#include "primality/WideOddDivisorTable.h"

// AVX-512 F and IFMA code under the rules of KernelDispatch.h; the level walk comes after the
// switch, so that its instantiation here is this set's code too.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512ifma")
// GCC 12 takes the deliberately undefined source of its own unmasked AVX-512 intrinsics for an
// uninitialised variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "primality/OddDivisorScan.h"

namespace arvelon::primality::avx512ifma {
namespace {

constexpr std::uint32_t kWidth = 8;
constexpr std::uint32_t kGroups = kWideBaseCount / kWidth;

__m512i Load(const std::uint64_t* entries) {
    return _mm512_load_si512(entries);
}

// The low 52 bits of m times each lane's inverse, whose bits above 52 are not read: for m < 2^52,
// m times the inverse modulo 2^52.
__m512i Products(__m512i m, __m512i inverse) {
    return _mm512_madd52lo_epu64(_mm512_setzero_si512(), m, inverse);
}

// The lanes from `from` up to, not including, `to`, for from <= to <= kWidth.
__mmask8 Lanes(std::uint32_t from, std::uint32_t to) {
    return static_cast<__mmask8>(((1u << to) - 1) & ~((1u << from) - 1));
}

__m512i NoneYet() {
    return _mm512_set1_epi64(-1);
}

__mmask8 AtThreshold(__m512i least, std::uint64_t threshold) {
    return _mm512_cmple_epu64_mask(least, _mm512_set1_epi64(static_cast<long long>(threshold)));
}

// The odd numbers of the table's entries from `first` to `last`: the first eight against their
// limits, the others a block at a time against its threshold (WideOddDivisorTable.h).
__mmask8 TabledHaveDivisor(__m512i m, std::uint32_t first, std::uint32_t last) {
    const std::uint32_t end = last + 1;
    __mmask8 found = 0;
    if (first < kWideFirstThresholdIndex) {
        found = _mm512_mask_cmple_epu64_mask(Lanes(first, end < kWidth ? end : kWidth),
                                             Products(m, Load(&kWideOddDivisors.inverse[0])),
                                             Load(&kWideOddDivisors.limit[0]));
        first = kWideFirstThresholdIndex;
    }
    for (std::uint32_t block = first / kWideBlockEntries; block * kWideBlockEntries < end;
         ++block) {
        const std::uint32_t blockStart = block * kWideBlockEntries;
        const std::uint32_t blockEnd = blockStart + kWideBlockEntries;
        __m512i least = NoneYet();
        if (first <= blockStart && blockEnd <= end) {
#pragma GCC unroll 8
            for (std::uint32_t index = blockStart; index < blockEnd; index += kWidth) {
                least =
                    _mm512_min_epu64(least, Products(m, Load(&kWideOddDivisors.inverse[index])));
            }
        } else {
            // A block cut by the range: each vector with the lanes outside it dropped.
            const std::uint32_t from = first > blockStart ? first : blockStart;
            const std::uint32_t to = end < blockEnd ? end : blockEnd;
            for (std::uint32_t index = from - from % kWidth; index < to; index += kWidth) {
                const __mmask8 inside = Lanes(from > index ? from - index : 0,
                                              to - index < kWidth ? to - index : kWidth);
                least = _mm512_mask_min_epu64(least, inside, least,
                                              Products(m, Load(&kWideOddDivisors.inverse[index])));
            }
        }
        if (blockStart < end && blockEnd > first) {
            found |= AtThreshold(least, kWideOddDivisors.blockThreshold[block]);
        }
    }
    return found;
}

// The eight bases of `group` at every stretch from the first to lastStretch, the lanes outside
// `lastLanes` dropped at the last one. Each block of stretches shares one comparison with its
// threshold; the walk adds the differences after every product (WideOddDivisorTable.h).
__mmask8 SteppedHaveDivisor(__m512i m, std::uint32_t group, std::uint32_t lastStretch,
                            __mmask8 lastLanes) {
    const std::uint32_t index = group * kWidth;
    __m512i inverse = Load(&kWideOddDivisors.stepped[index]);
    __m512i first = Load(&kWideOddDivisors.firstDifference[index]);
    __m512i second = Load(&kWideOddDivisors.secondDifference[index]);
    const __m512i third = Load(&kWideOddDivisors.thirdDifference[index]);
    __m512i least = NoneYet();
    const auto tryStretch = [m, &inverse, &first, &second, third, &least] {
        least = _mm512_min_epu64(least, Products(m, inverse));
        inverse = _mm512_add_epi64(inverse, first);
        first = _mm512_add_epi64(first, second);
        second = _mm512_add_epi64(second, third);
    };
    const auto atThreshold = [&least](std::uint32_t blockStart) {
        const __mmask8 found = AtThreshold(least, kWideOddDivisors.threshold[blockStart]);
        least = NoneYet();
        return found;
    };
    __mmask8 found = 0;
    std::uint32_t stretch = kWideFirstStretch;
    for (; stretch + kWideThresholdBlock <= lastStretch; stretch += kWideThresholdBlock) {
#pragma GCC unroll 8
        for (std::uint32_t i = 0; i < kWideThresholdBlock; ++i) {
            tryStretch();
        }
        found |= atThreshold(stretch);
    }
    // The last block: fewer than kWideThresholdBlock whole stretches, then the last one.
    const std::uint32_t lastBlock = stretch;
    for (; stretch < lastStretch; ++stretch) {
        tryStretch();
    }
    least = _mm512_mask_min_epu64(least, lastLanes, least, Products(m, inverse));
    return found | atThreshold(lastBlock);
}

// True when some odd o from firstOdd to lastOdd divides m, for m < 2^48 and 1 <= firstOdd <=
// lastOdd < 2^24, firstOdd below 2^17: the table's first, then every group of eight bases through
// the stretches up to lastOdd's. Every odd number of the range is tried.
bool OddRangeHasDivisor(std::uint64_t m, std::uint32_t firstOdd, std::uint32_t lastOdd) {
    const __m512i multiplier = _mm512_set1_epi64(static_cast<long long>(m));
    const std::uint32_t lastTabled = lastOdd < kWideTabledBound ? lastOdd : kWideTabledBound - 1;
    __mmask8 found = TabledHaveDivisor(multiplier, OddIndex(firstOdd), OddIndex(lastTabled));
    const std::uint32_t lastStretch = lastOdd >> kWideBaseBits;
    if (lastStretch >= kWideFirstStretch) {
        // The last stretch holds b + 2^13 * lastStretch for the bases b up to `rest`.
        const std::uint32_t rest = lastOdd & (kWideBaseBound - 1);
        for (std::uint32_t group = 0; group < kGroups; ++group) {
            const std::uint32_t groupFirst = OddAt(group * kWidth);
            const std::uint32_t lanes = rest < groupFirst ? 0 : (rest - groupFirst) / 2 + 1;
            found |= SteppedHaveDivisor(multiplier, group, lastStretch,
                                        Lanes(0, lanes < kWidth ? lanes : kWidth));
        }
    }
    return found != 0;
}

// The level walk. The levels whose number and odd divisors the 32-bit table holds take its
// kernel, sixteen lanes at a time.
bool LevelsHaveDivisor(std::uint64_t n, std::uint32_t last) {
    return scan::LevelsHaveDivisor(
        n, last, [](std::uint64_t m, std::uint32_t firstOdd, std::uint32_t lastOdd) {
            if (m < kOddPartNumberBound && lastOdd < kOddDivisorBound) {
                return avx512::OddRangeHasDivisor(static_cast<std::uint32_t>(m), OddIndex(firstOdd),
                                                  OddIndex(lastOdd));
            }
            return OddRangeHasDivisor(m, firstOdd, lastOdd);
        });
}

}  // namespace

bool WideOddPartsHaveDivisor(std::uint64_t n, std::uint32_t last) {
    return LevelsHaveDivisor(n, last);
}

}  // namespace arvelon::primality::avx512ifma

#pragma GCC diagnostic pop
#pragma GCC pop_options
