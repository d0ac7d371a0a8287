// The odd-divisor scan, written once for every vector width: included by each instruction set's
// kernels after it has switched its code generation on, and instantiated there with its lanes.
#pragma once

#include <cstdint>

#include "primality/OddDivisorTable.h"

namespace arvelon::primality::scan {

// `Lanes` brings the vector operations of one instruction set on 32-bit lanes:
// - Vector, Found, kWidth (a divisor of kThresholdBlock) and Splat(x);
// - Products(multiplier, index): the multiplier times the inverses of the kWidth entries from
//   `index` (a multiple of kWidth), modulo 2^32;
// - Least(a, b): the lanes' signed minimum;
// - None(), Any(found): no lane found, and whether any lane was;
// - AtLimit(found, products, index): found, with each lane added whose product is at most its
//   entry's limit, compared as signed numbers;
// - AtLimitInside(found, products, index, first, end): the same for the lanes whose entry lies
//   in [first, end) alone;
// - AtThreshold(found, least, threshold): found, with each lane added whose least is at most
//   `threshold`, compared as signed numbers.

// The least of the products of kCount vectors from `index`, as a tree: the minima do not wait on
// each other, and the compiler unrolls it whole.
template <class Lanes, std::uint32_t kCount>
typename Lanes::Vector LeastProduct(typename Lanes::Vector multiplier, std::uint32_t index) {
    if constexpr (kCount == 1) {
        return Lanes::Products(multiplier, index);
    } else {
        constexpr std::uint32_t kHalf = kCount / 2;
        return Lanes::Least(
            LeastProduct<Lanes, kHalf>(multiplier, index),
            LeastProduct<Lanes, kCount - kHalf>(multiplier, index + kHalf * Lanes::kWidth));
    }
}

// `found`, with the whole vectors of entries from `from` to `to` (multiples of kWidth) tried lane
// by lane.
template <class Lanes>
typename Lanes::Found LaneByLane(typename Lanes::Found found, typename Lanes::Vector multiplier,
                                 std::uint32_t from, std::uint32_t to) {
#pragma GCC unroll 4
    for (std::uint32_t index = from; index < to; index += Lanes::kWidth) {
        found = Lanes::AtLimit(found, Lanes::Products(multiplier, index), index);
    }
    return found;
}

// True when some odd o with entries from `first` to `last` divides m, for 1 <= m < 2^32 and
// first <= last < kOddDivisorCount. Each entry costs one product and one minimum or comparison;
// the entries of a threshold block share one comparison where m < 2^31. Every entry of the range
// is tried, whatever the answer.
template <class Lanes>
[[gnu::always_inline]] inline bool OddRangeHasDivisor(std::uint32_t m, std::uint32_t first,
                                                      std::uint32_t last) {
    constexpr std::uint32_t kWidth = Lanes::kWidth;
    // The products in signed order, as the limits and thresholds are stored (OddDivisorTable.h).
    const typename Lanes::Vector multiplier = Lanes::Splat(m ^ kSignedOrder);
    const std::uint32_t end = last + 1;
    // The vectors that hold `first` and `last`, which drop the lanes outside the range, and the
    // whole vectors between them.
    const std::uint32_t firstVector = first - first % kWidth;
    const std::uint32_t lastVector = last - last % kWidth;
    typename Lanes::Found found = Lanes::AtLimitInside(
        Lanes::None(), Lanes::Products(multiplier, firstVector), firstVector, first, end);
    if (firstVector == lastVector) {
        return Lanes::Any(found);
    }
    std::uint32_t index = firstVector + kWidth;
    // Below 2^31 the whole threshold blocks between them share their comparisons.
    std::uint32_t blockStart = lastVector;
    std::uint32_t blockEnd = lastVector;
    if (m < (std::uint32_t{1} << 31)) {
        const std::uint32_t firstBlock =
            index < kFirstThresholdIndex
                ? kFirstThresholdIndex
                : (index + kThresholdBlock - 1) / kThresholdBlock * kThresholdBlock;
        if (firstBlock + kThresholdBlock <= lastVector) {
            blockStart = firstBlock;
            blockEnd = lastVector - (lastVector - firstBlock) % kThresholdBlock;
        }
    }
    found = LaneByLane<Lanes>(found, multiplier, index, blockStart);
    for (index = blockStart; index < blockEnd; index += kThresholdBlock) {
        const typename Lanes::Vector least =
            LeastProduct<Lanes, kThresholdBlock / kWidth>(multiplier, index);
        found = Lanes::AtThreshold(found, least, kOddDivisors.threshold[index / kThresholdBlock]);
    }
    found = LaneByLane<Lanes>(found, multiplier, blockEnd, lastVector);
    found = Lanes::AtLimitInside(found, Lanes::Products(multiplier, lastVector), lastVector, first,
                                 end);
    return Lanes::Any(found);
}

// True when some j from 2 to `last` divides n, for last*last <= n (as in the Fast test), given
// `range(m, firstOdd, lastOdd)`, true when some odd o from firstOdd to lastOdd divides m. Each
// j = 2^k * o, o odd, divides n exactly when the low k bits of n are zero and o divides n >> k;
// level k tries the odd o with 2^k * o from 2 to `last` (o from 3 at level 0, from 1 above it),
// so every j is tried exactly once. Every level runs, and only then is its answer masked by the
// low bits: an odd n costs what an even one of its size does. Level 0 runs on its own, so that
// the levels above, which start at 1, are compiled for that start.
template <class Number, class Range>
[[gnu::always_inline]] inline bool LevelsHaveDivisor(Number n, std::uint32_t last,
                                                     const Range& range) {
    // The largest odd number up to x, for x >= 1.
    const auto lastOdd = [](std::uint32_t x) { return (x - 1) | 1; };
    bool found = last >= 3 && range(n, 3, lastOdd(last));
    for (std::uint32_t level = 1; (std::uint32_t{1} << level) <= last; ++level) {
        const bool levelFound = range(n >> level, 1, lastOdd(last >> level));
        const bool lowBitsClear = (n & ((Number{1} << level) - 1)) == 0;
        found = found | (levelFound & lowBitsClear);
    }
    return found;
}

// The Fast test's divisors for n < 2^32 and 2 <= last < 2^16, by the odd-divisor table.
template <class Lanes>
bool OddPartsHaveDivisor(std::uint32_t n, std::uint32_t last) {
    return LevelsHaveDivisor(
        n, last, [](std::uint32_t m, std::uint32_t firstOdd, std::uint32_t lastOdd) {
            return OddRangeHasDivisor<Lanes>(m, OddIndex(firstOdd), OddIndex(lastOdd));
        });
}

}  // namespace arvelon::primality::scan
