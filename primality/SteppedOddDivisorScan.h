// The stepped odd-divisor scan, written once for every vector width: included by each
// instruction set's kernels after it has switched its code generation on, and instantiated there
// with its lanes.
#pragma once

#include <cstdint>

#include "primality/OddDivisorScan.h"
#include "primality/OddDivisorTable.h"
#include "primality/OddDivisors.h"
#include "primality/SteppedOddDivisorTable.h"

namespace arvelon::primality::scan {

// `Lanes` brings the vector operations of one instruction set on 64-bit lanes, one base each:
// - Vector, Found, kWidth, and kWalks, how many groups of kWidth bases walk side by side
//   (kWalks * kWidth a divisor of kSteppedBaseCount);
// - Number and NumberOf(m): m as the products take it;
// - Times(number, entries): m times each of the kWidth entries, modulo 2^64;
// - TimesShifted<kShift>(number, entries): m times each entry shifted up by kShift, modulo 2^64,
//   for entries below 2^(64 - kShift) and kShift >= 32;
// - Add(a, b): the lanes' sums modulo 2^64;
// - Least(a, b), NoneLeast(): a minimum whose lanes' high halves are the least of a's and b's,
//   and the least that nothing has undercut;
// - None(), Any(found): no lane found, and whether any lane was;
// - AtLimitInside(found, products, index, from, to): found, with each lane from `from` up to
//   `to` added whose high half is at most that of its base's limit, the bases' entries from
//   `index`;
// - LeastInside(least, products, from, to): least, with the lanes from `from` up to `to` taken
//   in;
// - AtThreshold(found, least, threshold): found, with each lane added whose high half is at most
//   the threshold's.

// The walks of the products of m with the odd numbers of kWalks * kWidth consecutive bases,
// stretch by stretch (SteppedOddDivisorTable.h), from stretch 0. Each group of kWidth bases walks
// on its own chain of additions; a few of them side by side keep the processor's adders busy.
template <class Lanes>
struct SteppedWalks {
    static constexpr std::uint32_t kCount = Lanes::kWalks;
    SteppedWalks(const typename Lanes::Number& m, std::uint32_t index) {
#pragma GCC unroll 8
        for (std::uint32_t w = 0; w < kCount; ++w) {
            const std::uint32_t at = index + w * Lanes::kWidth;
            product[w] = Lanes::Times(m, &kSteppedOddDivisors.product[at]);
            first[w] = Lanes::Times(m, &kSteppedOddDivisors.firstDifference[at]);
            second[w] = Lanes::template TimesShifted<kSecondDifferenceShift>(
                m, &kSteppedOddDivisors.secondDifference[at]);
            third[w] = Lanes::template TimesShifted<kThirdDifferenceShift>(
                m, &kSteppedOddDivisors.thirdDifference[at]);
        }
    }
    void Advance() {
#pragma GCC unroll 8
        for (std::uint32_t w = 0; w < kCount; ++w) {
            product[w] = Lanes::Add(product[w], first[w]);
            first[w] = Lanes::Add(first[w], second[w]);
            second[w] = Lanes::Add(second[w], third[w]);
        }
    }
    typename Lanes::Vector product[kCount];
    typename Lanes::Vector first[kCount];
    typename Lanes::Vector second[kCount];
    typename Lanes::Vector third[kCount];
};

// The lanes of the kWidth entries from `index` that lie in [first, end), as `from` up to `to`.
template <class Lanes>
struct LanesInside {
    LanesInside(std::uint32_t index, std::uint32_t first, std::uint32_t end)
        : from(first > index ? first - index : 0),
          to(end <= index                  ? 0
             : end - index < Lanes::kWidth ? end - index
                                           : Lanes::kWidth) {}
    std::uint32_t from;
    std::uint32_t to;
};

// The least of kCount products, as a tree: the minima do not wait on each other.
template <class Lanes, std::uint32_t kCount>
typename Lanes::Vector LeastOf(const typename Lanes::Vector* products) {
    if constexpr (kCount == 1) {
        return products[0];
    } else {
        constexpr std::uint32_t kHalf = kCount / 2;
        return Lanes::Least(LeastOf<Lanes, kHalf>(products),
                            LeastOf<Lanes, kCount - kHalf>(products + kHalf));
    }
}

// The least product of all the walks in their current block, which the block's end compares
// with its threshold: the walks' stretches share it, as they share the block.
template <class Lanes>
struct BlockLeast {
    void Take(const SteppedWalks<Lanes>& walks) {
        least = Lanes::Least(least, LeastOf<Lanes, Lanes::kWalks>(walks.product));
    }
    typename Lanes::Found Close(typename Lanes::Found found, std::uint32_t block) {
        found = Lanes::AtThreshold(found, least, kSteppedOddDivisors.threshold[block]);
        least = Lanes::NoneLeast();
        return found;
    }
    typename Lanes::Vector least;
};

// The walks' stretches from 1 up to, not including, `lastStretch`, each block closed as it ends:
// the whole blocks unrolled, the first block (stretches 1 to 7) and the start of the last
// stretch's a stretch at a time. The least of the last stretch's block so far stays in `least`.
template <class Lanes>
[[gnu::always_inline]] inline typename Lanes::Found StretchesBefore(SteppedWalks<Lanes>& walks,
                                                                    BlockLeast<Lanes>& least,
                                                                    std::uint32_t lastStretch,
                                                                    typename Lanes::Found found) {
    const auto take = [&walks, &least] {
        least.Take(walks);
        walks.Advance();
    };
    for (std::uint32_t stretch = 1; stretch < lastStretch;) {
        const std::uint32_t blockEnd = (SteppedBlockOf(stretch) + 1) * kSteppedThresholdBlock;
        if (blockEnd > lastStretch) {
            for (; stretch < lastStretch; ++stretch) {
                take();
            }
            break;
        }
        if (stretch + kSteppedThresholdBlock == blockEnd) {
#pragma GCC unroll 8
            for (std::uint32_t i = 0; i < kSteppedThresholdBlock; ++i) {
                take();
            }
            stretch = blockEnd;
        } else {
            for (; stretch < blockEnd; ++stretch) {
                take();
            }
        }
        found = least.Close(found, SteppedBlockOf(blockEnd - 1));
    }
    return found;
}

// True when some odd o from firstOdd to lastOdd below 2^13 divides m, for m < 2^48: stretch 0
// alone, each base by its limit.
template <class Lanes>
bool FirstStretchHasDivisor(const typename Lanes::Number& number, std::uint32_t firstOdd,
                            std::uint32_t lastOdd) {
    typename Lanes::Found found = Lanes::None();
    const std::uint32_t end = OddIndex(lastOdd) + 1;
    for (std::uint32_t index = 0; index < end; index += Lanes::kWidth) {
        const LanesInside<Lanes> inside(index, OddIndex(firstOdd), end);
        found =
            Lanes::AtLimitInside(found, Lanes::Times(number, &kSteppedOddDivisors.product[index]),
                                 index, inside.from, inside.to);
    }
    return Lanes::Any(found);
}

// True when some odd o from firstOdd to lastOdd divides m, for 2^32 <= m < 2^48, firstOdd 1 or 3
// and lastOdd < 2^24: every base walks its stretches up to lastOdd's, the last one with the bases
// up to lastOdd's alone. Every odd number of the range is tried.
template <class Lanes>
bool SteppedRangeHasDivisor(std::uint64_t m, std::uint32_t firstOdd, std::uint32_t lastOdd) {
    constexpr std::uint32_t kWidth = Lanes::kWidth;
    constexpr std::uint32_t kStep = Lanes::kWalks * kWidth;
    static_assert(kSteppedBaseCount % kStep == 0);
    const typename Lanes::Number number = Lanes::NumberOf(m);
    const std::uint32_t lastStretch = lastOdd >> kSteppedBaseBits;
    if (lastStretch == 0) {
        return FirstStretchHasDivisor<Lanes>(number, firstOdd, lastOdd);
    }
    // The entries of the bases that the last stretch takes end here.
    const std::uint32_t lastEnd = OddIndex(lastOdd & (kSteppedBaseBound - 1)) + 1;
    const std::uint32_t lastBlock = SteppedBlockOf(lastStretch);
    typename Lanes::Found found = Lanes::None();
    for (std::uint32_t index = 0; index < kSteppedBaseCount; index += kStep) {
        SteppedWalks<Lanes> walks(number, index);
#pragma GCC unroll 8
        for (std::uint32_t w = 0; w < Lanes::kWalks; ++w) {
            const std::uint32_t at = index + w * kWidth;
            const LanesInside<Lanes> inside(at, OddIndex(firstOdd), kSteppedBaseCount);
            found = Lanes::AtLimitInside(found, walks.product[w], at, inside.from, inside.to);
        }
        walks.Advance();
        BlockLeast<Lanes> least{Lanes::NoneLeast()};
        found = StretchesBefore(walks, least, lastStretch, found);
#pragma GCC unroll 8
        for (std::uint32_t w = 0; w < Lanes::kWalks; ++w) {
            const std::uint32_t at = index + w * kWidth;
            if (at + kWidth <= lastEnd) {
                least.least = Lanes::Least(least.least, walks.product[w]);
            } else if (at < lastEnd) {
                const LanesInside<Lanes> inside(at, 0, lastEnd);
                least.least =
                    Lanes::LeastInside(least.least, walks.product[w], inside.from, inside.to);
            }
        }
        found = least.Close(found, lastBlock);
    }
    return Lanes::Any(found);
}

// The Fast test's divisors for 2^32 <= n < 2^48 and 2 <= last <= LastFastDivisor(n), by levels
// (LevelsHaveDivisor): a level whose number is below 2^32 by the 32-bit table's scan on
// `OddLanes`, the others by the stepped products.
template <class Lanes, class OddLanes>
bool SteppedOddPartsHaveDivisor(std::uint64_t n, std::uint32_t last) {
    return LevelsHaveDivisor(
        n, last, [](std::uint64_t m, std::uint32_t firstOdd, std::uint32_t lastOdd) {
            if (m < kOddPartNumberBound) {
                return OddRangeHasDivisor<OddLanes>(static_cast<std::uint32_t>(m),
                                                    OddIndex(firstOdd), OddIndex(lastOdd));
            }
            return SteppedRangeHasDivisor<Lanes>(m, firstOdd, lastOdd);
        });
}

}  // namespace arvelon::primality::scan
