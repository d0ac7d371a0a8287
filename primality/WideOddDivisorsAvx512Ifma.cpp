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

// The walk of one group of eight bases through the stretches (WideOddDivisorTable.h): at each
// stretch, the inverses of its eight odd numbers.
struct Walk {
    explicit Walk(std::uint32_t group)
        : inverse(Load(&kWideOddDivisors.stepped[group * kWidth])),
          first(Load(&kWideOddDivisors.firstDifference[group * kWidth])),
          second(Load(&kWideOddDivisors.secondDifference[group * kWidth])),
          third(Load(&kWideOddDivisors.thirdDifference[group * kWidth])) {}
    void Advance() {
        inverse = _mm512_add_epi64(inverse, first);
        first = _mm512_add_epi64(first, second);
        second = _mm512_add_epi64(second, third);
        ++stretch;
    }
    __m512i inverse;
    __m512i first;
    __m512i second;
    __m512i third;
    std::uint32_t stretch = kWideFirstStretch;
};

// The first stretch of the threshold block that holds `stretch`.
constexpr std::uint32_t BlockStartOf(std::uint32_t stretch) {
    return stretch - (stretch - kWideFirstStretch) % kWideThresholdBlock;
}

// One level's number along the walks, the least product of its block so far, and what its blocks
// have found.
struct SteppedLevel {
    void Take(__m512i inverse) { least = _mm512_min_epu64(least, Products(m, inverse)); }
    void Close(std::uint32_t blockStart) {
        found |= AtThreshold(least, kWideOddDivisors.threshold[blockStart]);
        least = NoneYet();
    }
    // The level's last stretch, with the lanes up to `lanes`: its last block closes.
    void End(const Walk& walk, __mmask8 lanes) {
        least = _mm512_mask_min_epu64(least, lanes, least, Products(m, walk.inverse));
        Close(BlockStartOf(walk.stretch));
    }
    __m512i m;
    __m512i least = NoneYet();
    __mmask8 found = 0;
};

// The stretches from the walk's up to, not including, `end`, for the first kCount of `levels`,
// whose blocks close as they end: whole blocks unrolled, the others a stretch at a time.
template <int kCount>
[[gnu::always_inline]] inline void WalkTo(Walk& walk, SteppedLevel* levels, std::uint32_t end) {
    const auto take = [&walk, levels] {
        for (int level = 0; level < kCount; ++level) {
            levels[level].Take(walk.inverse);
        }
        walk.Advance();
    };
    while (walk.stretch < end) {
        const std::uint32_t blockStart = BlockStartOf(walk.stretch);
        const std::uint32_t blockEnd = blockStart + kWideThresholdBlock;
        if (walk.stretch == blockStart && blockEnd <= end) {
#pragma GCC unroll 8
            for (std::uint32_t i = 0; i < kWideThresholdBlock; ++i) {
                take();
            }
        } else {
            while (walk.stretch < end && walk.stretch < blockEnd) {
                take();
            }
        }
        if (walk.stretch == blockEnd) {
            for (int level = 0; level < kCount; ++level) {
                levels[level].Close(blockStart);
            }
        }
    }
}

// The lanes of a group's last stretch for a level whose last odd number is `lastOdd`: the bases
// up to lastOdd's place in its stretch.
__mmask8 LastLanes(std::uint32_t group, std::uint32_t lastOdd) {
    const std::uint32_t rest = lastOdd & (kWideBaseBound - 1);
    const std::uint32_t groupFirst = OddAt(group * kWidth);
    const std::uint32_t lanes = rest < groupFirst ? 0 : (rest - groupFirst) / 2 + 1;
    return Lanes(0, lanes < kWidth ? lanes : kWidth);
}

// The odd numbers from 2^17 up to lastOdd of one level, or of two whose last odd numbers are
// lastOdd and at most it (levels[1]'s): one walk of each group serves both, which costs the
// second level a product and a minimum a stretch, and the first its own walk beyond.
template <int kCount>
[[gnu::always_inline]] inline void SteppedHaveDivisor(SteppedLevel* levels,
                                                      const std::uint32_t* lastOdd) {
    const std::uint32_t lastStretch = lastOdd[0] >> kWideBaseBits;
    const std::uint32_t sharedLast = lastOdd[kCount - 1] >> kWideBaseBits;
    for (std::uint32_t group = 0; group < kGroups; ++group) {
        Walk walk(group);
        if constexpr (kCount == 2) {
            WalkTo<2>(walk, levels, sharedLast);
            levels[1].End(walk, LastLanes(group, lastOdd[1]));
            if (sharedLast < lastStretch) {
                WalkTo<1>(walk, levels, walk.stretch + 1);
            }
        }
        WalkTo<1>(walk, levels, lastStretch);
        levels[0].End(walk, LastLanes(group, lastOdd[0]));
    }
}

// True when some odd o from firstOdd to lastOdd divides m, for m < 2^48 and 1 <= firstOdd <=
// lastOdd < 2^17, by the table; where m and the odd numbers fit 32 bits, by the 32-bit table's
// kernel, sixteen lanes at a time.
bool TabledRangeHasDivisor(std::uint64_t m, std::uint32_t firstOdd, std::uint32_t lastOdd) {
    if (m < kOddPartNumberBound && lastOdd < kOddDivisorBound) {
        return avx512::OddRangeHasDivisor(static_cast<std::uint32_t>(m), OddIndex(firstOdd),
                                          OddIndex(lastOdd));
    }
    const __m512i multiplier = _mm512_set1_epi64(static_cast<long long>(m));
    return TabledHaveDivisor(multiplier, OddIndex(firstOdd), OddIndex(lastOdd)) != 0;
}

// The levels' odd numbers below 2^17 by the level walk; those from 2^17 on, which only the lowest
// levels have, by the stretches, two levels sharing each walk; each level's answer masked by its
// low bits, as the level walk does, once every level has run.
bool LevelsHaveDivisor(std::uint64_t n, std::uint32_t last) {
    const auto lastOdd = [](std::uint32_t x) { return (x - 1) | 1; };
    constexpr std::uint32_t kLastTabled = kWideTabledBound - 1;
    bool found = scan::LevelsHaveDivisor(
        n, last, [](std::uint64_t m, std::uint32_t firstOdd, std::uint32_t lastOddOfLevel) {
            return TabledRangeHasDivisor(
                m, firstOdd, lastOddOfLevel < kLastTabled ? lastOddOfLevel : kLastTabled);
        });
    for (std::uint32_t level = 0; lastOdd(last >> level) > kWideTabledBound; ++level) {
        const std::uint32_t lastOdds[2] = {lastOdd(last >> level), lastOdd(last >> (level + 1))};
        SteppedLevel levels[2] = {{_mm512_set1_epi64(static_cast<long long>(n >> level))},
                                  {_mm512_set1_epi64(static_cast<long long>(n >> (level + 1)))}};
        const bool pair = lastOdds[1] > kWideTabledBound;
        if (pair) {
            SteppedHaveDivisor<2>(levels, lastOdds);
        } else {
            SteppedHaveDivisor<1>(levels, lastOdds);
        }
        for (int k = 0; k <= (pair ? 1 : 0); ++k) {
            const std::uint32_t shift = level + static_cast<std::uint32_t>(k);
            const bool lowBitsClear = (n & ((std::uint64_t{1} << shift) - 1)) == 0;
            found = found | (levels[k].found != 0 && lowBitsClear);
        }
        level += pair ? 1 : 0;
    }
    return found;
}

}  // namespace

bool WideOddPartsHaveDivisor(std::uint64_t n, std::uint32_t last) {
    return LevelsHaveDivisor(n, last);
}

}  // namespace arvelon::primality::avx512ifma

#pragma GCC diagnostic pop
#pragma GCC pop_options
