// The reduced odd-divisor scan, written once for every vector width: included by each
// instruction set's kernels after it has switched its code generation on, and instantiated there
// with its lanes.
#pragma once

#include <cstdint>

#include "primality/OddDivisorScan.h"
#include "primality/OddDivisorTable.h"
#include "primality/ReducedDivisorTable.h"

namespace arvelon::primality::scan {

// `Lanes` brings the vector operations of one instruction set on 32-bit lanes:
// - Vector, Found, kWidth (a divisor of the table's block) and Splat(x);
// - Products(a, b, table, index): for the kWidth entries from `index`, t = a * residue + b, then
//   t * inverse, modulo 2^32;
// - Least(a, b), None(), Any(found) and AtThreshold(found, least, threshold), as in
//   OddDivisorScan.h;
// - NoneLeast(): a least that no product has undercut yet;
// - LeastInside(least, products, index, first, end): least, with the products of the lanes whose
//   entry lies in [first, end) taken in;
// - AtLimitInside(found, products, index, first, end), as in OddDivisorScan.h, for entries of the
//   32-bit table's first block.

// The least of the products of kCount vectors from `index`, as a tree.
template <class Lanes, std::uint32_t kCount>
typename Lanes::Vector LeastReduced(typename Lanes::Vector a, typename Lanes::Vector b,
                                    const ReducedDivisorTable& table, std::uint32_t index) {
    if constexpr (kCount == 1) {
        return Lanes::Products(a, b, table, index);
    } else {
        constexpr std::uint32_t kHalf = kCount / 2;
        return Lanes::Least(
            LeastReduced<Lanes, kHalf>(a, b, table, index),
            LeastReduced<Lanes, kCount - kHalf>(a, b, table, index + kHalf * Lanes::kWidth));
    }
}

// True when some odd o with entries from `first` to `last` divides m, for m < table.NumberBound()
// and first <= last inside the table (ReducedDivisorTable.h): the first block's entries by their
// limits, every other block by its threshold, the lanes of a block cut by the range dropped. Every
// entry of the range is tried, whatever the answer.
template <class Lanes>
[[gnu::always_inline]] inline bool ReducedRangeHasDivisor(const ReducedDivisorTable& table,
                                                          std::uint64_t m, std::uint32_t first,
                                                          std::uint32_t last) {
    using Vector = typename Lanes::Vector;
    constexpr std::uint32_t kWidth = Lanes::kWidth;
    constexpr std::uint32_t kBlock = ReducedDivisorTable::kBlockEntries;
    const Vector a = Lanes::Splat(static_cast<std::uint32_t>(m >> kReducedLowBits));
    // b in signed order makes each t and its product signed-ordered too (OddDivisorTable.h).
    const Vector b = Lanes::Splat(
        static_cast<std::uint32_t>(m & ((std::uint64_t{1} << kReducedLowBits) - 1)) ^ kSignedOrder);
    const std::uint32_t end = last + 1;
    typename Lanes::Found found = Lanes::None();
    for (std::uint32_t index = first - first % kWidth; index < kBlock && index < end;
         index += kWidth) {
        found = Lanes::AtLimitInside(found, Lanes::Products(a, b, table, index), index, first, end);
    }
    for (std::uint32_t block = first < kBlock ? 1 : first / kBlock; block * kBlock < end; ++block) {
        const std::uint32_t blockStart = block * kBlock;
        const std::uint32_t blockEnd = blockStart + kBlock;
        Vector least;
        if (first <= blockStart && blockEnd <= end) {
            least = LeastReduced<Lanes, kBlock / kWidth>(a, b, table, blockStart);
        } else {
            const std::uint32_t from = first > blockStart ? first : blockStart;
            const std::uint32_t to = end < blockEnd ? end : blockEnd;
            least = Lanes::NoneLeast();
            for (std::uint32_t index = from - from % kWidth; index < to; index += kWidth) {
                least =
                    Lanes::LeastInside(least, Lanes::Products(a, b, table, index), index, from, to);
            }
        }
        found = Lanes::AtThreshold(found, least, table.Threshold(block));
    }
    return Lanes::Any(found);
}

// The Fast test's divisors for 2^32 <= n < table.NumberBound() and last = LastFastDivisor(n), by
// levels: those whose number and odd divisors the 32-bit table holds by its scan, the others
// reduced.
template <class Lanes, class ReducedLanes>
bool ReducedOddPartsHaveDivisor(const ReducedDivisorTable& table, std::uint64_t n,
                                std::uint32_t last) {
    return LevelsHaveDivisor(
        n, last, [&table](std::uint64_t m, std::uint32_t firstOdd, std::uint32_t lastOdd) {
            if (m < (std::uint64_t{1} << 32) && lastOdd < kOddDivisorBound) {
                return OddRangeHasDivisor<Lanes>(static_cast<std::uint32_t>(m), OddIndex(firstOdd),
                                                 OddIndex(lastOdd));
            }
            return ReducedRangeHasDivisor<ReducedLanes>(table, m, OddIndex(firstOdd),
                                                        OddIndex(lastOdd));
        });
}

}  // namespace arvelon::primality::scan
