// The reduced odd-divisor scan, written once for every vector width: included by each
// instruction set's kernels after it has switched its code generation on, and instantiated there
// with its lanes.
#pragma once

#include <cstdint>

#include "primality/OddDivisorScan.h"
#include "primality/OddDivisorTable.h"
#include "primality/OddDivisors.h"
#include "primality/ReducedDivisorTable.h"

namespace arvelon::primality::scan {

// `Lanes` brings the vector operations of one instruction set on 32-bit lanes:
// - Vector, Found, kWidth (a divisor of the table's block) and Splat(x);
// - Entries and Load(table, index): the residues and inverses of the kWidth entries from `index`;
// - Products(a, b, entries): for each lane, t = a * residue + b, then t * inverse, modulo 2^32;
// - Least(a, b), None(), Any(found) and AtThreshold(found, least, threshold), as in
//   OddDivisorScan.h;
// - NoneLeast(): a least that no product has undercut yet;
// - LeastInside(least, products, index, first, end): least, with the products of the lanes whose
//   entry lies in [first, end) taken in;
// - AtLimitInside(found, products, index, first, end), as in OddDivisorScan.h, for entries of the
//   32-bit table's first block.

// One level's number m = a * 2^30 + b, with b in signed order, which makes each t and its
// product signed-ordered too (OddDivisorTable.h); the entries it tries, [first, end); and what
// it has found.
template <class Lanes>
struct ReducedLevel {
    ReducedLevel(std::uint64_t m, std::uint32_t firstEntry, std::uint32_t lastEntry)
        : a(Lanes::Splat(static_cast<std::uint32_t>(m >> kReducedLowBits))),
          b(Lanes::Splat(
              static_cast<std::uint32_t>(m & ((std::uint64_t{1} << kReducedLowBits) - 1)) ^
              kSignedOrder)),
          first(firstEntry),
          end(lastEntry + 1) {}
    typename Lanes::Vector Products(const typename Lanes::Entries& entries) const {
        return Lanes::Products(a, b, entries);
    }
    typename Lanes::Vector a;
    typename Lanes::Vector b;
    std::uint32_t first;
    std::uint32_t end;
    typename Lanes::Found found = Lanes::None();
};

// The least of the products of kCount vectors from `index` for the number a * 2^30 + b, as a
// tree: the minima do not wait on each other.
template <class Lanes, std::uint32_t kCount>
typename Lanes::Vector LeastReduced(typename Lanes::Vector a, typename Lanes::Vector b,
                                    const ReducedDivisorTable& table, std::uint32_t index) {
    if constexpr (kCount == 1) {
        return Lanes::Products(a, b, Lanes::Load(table, index));
    } else {
        constexpr std::uint32_t kHalf = kCount / 2;
        return Lanes::Least(
            LeastReduced<Lanes, kHalf>(a, b, table, index),
            LeastReduced<Lanes, kCount - kHalf>(a, b, table, index + kHalf * Lanes::kWidth));
    }
}

// The level's entries of the first block, each by its limit.
template <class Lanes>
[[gnu::always_inline]] inline void FirstBlockByLimits(const ReducedDivisorTable& table,
                                                      ReducedLevel<Lanes>& level) {
    constexpr std::uint32_t kWidth = Lanes::kWidth;
    for (std::uint32_t index = level.first - level.first % kWidth;
         index < ReducedDivisorTable::kBlockEntries && index < level.end; index += kWidth) {
        level.found = Lanes::AtLimitInside(level.found, level.Products(Lanes::Load(table, index)),
                                           index, level.first, level.end);
    }
}

// The level's blocks from `block` on, which lies past its first entry, each by its threshold:
// the whole ones as a tree, the last one with the lanes past the level's end dropped.
template <class Lanes>
[[gnu::always_inline]] inline void BlocksFrom(const ReducedDivisorTable& table,
                                              ReducedLevel<Lanes>& level, std::uint32_t block) {
    constexpr std::uint32_t kWidth = Lanes::kWidth;
    constexpr std::uint32_t kBlock = ReducedDivisorTable::kBlockEntries;
    const typename Lanes::Vector a = level.a;
    const typename Lanes::Vector b = level.b;
    for (; (block + 1) * kBlock <= level.end; ++block) {
        level.found = Lanes::AtThreshold(
            level.found, LeastReduced<Lanes, kBlock / kWidth>(a, b, table, block * kBlock),
            table.Threshold(block));
    }
    if (block * kBlock < level.end) {
        typename Lanes::Vector least = Lanes::NoneLeast();
        for (std::uint32_t index = block * kBlock; index < level.end; index += kWidth) {
            least = Lanes::LeastInside(least, Lanes::Products(a, b, Lanes::Load(table, index)),
                                       index, block * kBlock, level.end);
        }
        level.found = Lanes::AtThreshold(level.found, least, table.Threshold(block));
    }
}

// From `block` on, the blocks that the first kCount levels all take whole, each loaded once for
// all of them, with a least and a comparison for each level; then the last of them, which ends
// first, ends alone, and the others go on with one level fewer.
template <class Lanes, int kCount>
[[gnu::always_inline]] inline void SharedBlocksFrom(const ReducedDivisorTable& table,
                                                    ReducedLevel<Lanes>* levels,
                                                    const typename Lanes::Vector* a,
                                                    const typename Lanes::Vector* b,
                                                    std::uint32_t block) {
    constexpr std::uint32_t kWidth = Lanes::kWidth;
    constexpr std::uint32_t kBlock = ReducedDivisorTable::kBlockEntries;
    if constexpr (kCount == 1) {
        BlocksFrom(table, levels[0], block);
    } else {
        for (; (block + 1) * kBlock <= levels[kCount - 1].end; ++block) {
            typename Lanes::Vector least[kCount];
            for (int level = 0; level < kCount; ++level) {
                least[level] = Lanes::NoneLeast();
            }
#pragma GCC unroll 8
            for (std::uint32_t index = block * kBlock; index < (block + 1) * kBlock;
                 index += kWidth) {
                const typename Lanes::Entries entries = Lanes::Load(table, index);
                for (int level = 0; level < kCount; ++level) {
                    least[level] =
                        Lanes::Least(least[level], Lanes::Products(a[level], b[level], entries));
                }
            }
            for (int level = 0; level < kCount; ++level) {
                levels[level].found =
                    Lanes::AtThreshold(levels[level].found, least[level], table.Threshold(block));
            }
        }
        BlocksFrom(table, levels[kCount - 1], block);
        SharedBlocksFrom<Lanes, kCount - 1>(table, levels, a, b, block);
    }
}

// kCount consecutive levels, each ending before the one before it: the first block's entries by
// their limits, then the blocks after it shared as far as the levels go together. Every entry of
// each level is tried.
template <class Lanes, int kCount>
[[gnu::always_inline]] inline void ReducedLevelsHaveDivisor(const ReducedDivisorTable& table,
                                                            ReducedLevel<Lanes>* levels) {
    // The numbers' halves as values of their own, which the compiler keeps in registers.
    typename Lanes::Vector a[kCount];
    typename Lanes::Vector b[kCount];
    for (int level = 0; level < kCount; ++level) {
        FirstBlockByLimits(table, levels[level]);
        a[level] = levels[level].a;
        b[level] = levels[level].b;
    }
    SharedBlocksFrom<Lanes, kCount>(table, levels, a, b, 1);
}

// The Fast test's divisors up to `last`, for 2^32 <= n < table.NumberBound() and 2 <= last <=
// LastFastDivisor(n), by levels (as LevelsHaveDivisor in OddDivisorScan.h): those of numbers from
// 2^32 reduced, up to three levels at a time, each taking half the odd numbers of the one before;
// the others, whose numbers and odd divisors the 32-bit table holds, by its scan. Each level's
// answer is masked by its low bits once it has run.
template <class Lanes, class ReducedLanes>
bool ReducedOddPartsHaveDivisor(const ReducedDivisorTable& table, std::uint64_t n,
                                std::uint32_t last) {
    const auto lastOdd = [](std::uint32_t x) { return (x - 1) | 1; };
    const auto lowBitsClear = [n](std::uint32_t level) {
        return (n & ((std::uint64_t{1} << level) - 1)) == 0;
    };
    bool found = false;
    std::uint32_t level = 0;
    // A level is reduced while its number is 2^32 or more.
    const auto reduced = [n, last](std::uint32_t k) {
        return (std::uint32_t{1} << k) <= last && (n >> k) >= kOddPartNumberBound;
    };
    constexpr std::uint32_t kShared = 3;
    for (; reduced(level);) {
        ReducedLevel<ReducedLanes> levels[kShared] = {
            {n >> level, OddIndex(level == 0 ? 3 : 1), OddIndex(lastOdd(last >> level))},
            {n >> (level + 1), 0, OddIndex(lastOdd(last >> (level + 1)))},
            {n >> (level + 2), 0, OddIndex(lastOdd(last >> (level + 2)))}};
        std::uint32_t count = 1;
        while (count < kShared && reduced(level + count)) {
            ++count;
        }
        if (count == 3) {
            ReducedLevelsHaveDivisor<ReducedLanes, 3>(table, levels);
        } else if (count == 2) {
            ReducedLevelsHaveDivisor<ReducedLanes, 2>(table, levels);
        } else {
            ReducedLevelsHaveDivisor<ReducedLanes, 1>(table, levels);
        }
        for (std::uint32_t k = 0; k < count; ++k, ++level) {
            found = found | (ReducedLanes::Any(levels[k].found) && lowBitsClear(level));
        }
    }
    for (; (std::uint32_t{1} << level) <= last; ++level) {
        const bool levelFound = OddRangeHasDivisor<Lanes>(static_cast<std::uint32_t>(n >> level),
                                                          OddIndex(level == 0 ? 3 : 1),
                                                          OddIndex(lastOdd(last >> level)));
        found = found | (levelFound && lowBitsClear(level));
    }
    return found;
}

}  // namespace arvelon::primality::scan
