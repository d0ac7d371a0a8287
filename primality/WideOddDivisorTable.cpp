// The wide odd-divisor table, computed by the compiler and checked as it is made.
#include "primality/WideOddDivisorTable.h"

#include "primality/OddInverse.h"

namespace arvelon::primality {
namespace {

constexpr std::uint64_t kInverseMask = (std::uint64_t{1} << kWideInverseBits) - 1;
constexpr std::uint64_t kLargestNumber = (std::uint64_t{1} << kWideNumberBits) - 1;

constexpr std::uint64_t OddAt(std::uint32_t index) {
    return 2 * std::uint64_t{index} + 1;
}

// The least odd number of a block that its threshold takes.
constexpr std::uint64_t LeastThresholdOdd(std::uint32_t block) {
    const std::uint32_t first = block * kWideBlockEntries;
    return OddAt(first < kWideFirstThresholdIndex ? kWideFirstThresholdIndex : first);
}

// The cubic of WideOddDivisorTable.h at stretch e.
constexpr std::uint64_t CubicInverse(std::uint64_t x, std::uint64_t e) {
    return primality::CubicInverse(x, kWideBaseBits, e);
}

constexpr WideOddDivisorTable MakeTable() {
    WideOddDivisorTable table{};
    for (std::uint32_t index = 0; index < kWideTabledCount; ++index) {
        table.inverse[index] = OddInverse(OddAt(index)) & kInverseMask;
    }
    for (std::uint32_t index = 0; index < kWideFirstThresholdIndex; ++index) {
        table.limit[index] = kInverseMask / OddAt(index);
    }
    for (std::uint32_t block = 0; block < kWideTabledCount / kWideBlockEntries; ++block) {
        table.blockThreshold[block] = kLargestNumber / LeastThresholdOdd(block);
    }
    for (std::uint32_t index = 0; index < kWideBaseCount; ++index) {
        const std::uint64_t x = OddInverse(OddAt(index));
        const std::uint64_t q1 = CubicInverse(x, kWideFirstStretch);
        const std::uint64_t q2 = CubicInverse(x, kWideFirstStretch + 1);
        const std::uint64_t q3 = CubicInverse(x, kWideFirstStretch + 2);
        const std::uint64_t q4 = CubicInverse(x, kWideFirstStretch + 3);
        table.stepped[index] = q1;
        table.firstDifference[index] = q2 - q1;
        table.secondDifference[index] = q3 - 2 * q2 + q1;
        table.thirdDifference[index] = q4 - 3 * q3 + 3 * q2 - q1;
    }
    for (std::uint32_t e = kWideFirstStretch; e < kWideStretchCount; ++e) {
        table.threshold[e] = kLargestNumber / (std::uint64_t{e} << kWideBaseBits);
    }
    return table;
}

// True when o * inverse = 1 modulo 2^52.
constexpr bool Inverts(std::uint64_t o, std::uint64_t inverse) {
    return ((o * inverse) & kInverseMask) == 1;
}

// Every inverse of the table is one, and every block's threshold is at most what any odd number
// of the block that does not divide m reaches; the walk from its first stretch gives the
// inverses at the first four, which fix the cubic, and the cubic the one at the last stretch;
// and every block of stretches has its threshold below what any non-divisor of it reaches.
constexpr bool TableHolds(const WideOddDivisorTable& table) {
    for (std::uint32_t index = 0; index < kWideTabledCount; ++index) {
        if (!Inverts(OddAt(index), table.inverse[index])) {
            return false;
        }
    }
    for (std::uint32_t block = 0; block < kWideTabledCount / kWideBlockEntries; ++block) {
        const std::uint64_t lastOdd = OddAt((block + 1) * kWideBlockEntries - 1);
        if (lastOdd > 16 * LeastThresholdOdd(block) ||
            table.blockThreshold[block] > kInverseMask / lastOdd) {
            return false;
        }
    }
    for (std::uint32_t index = 0; index < kWideBaseCount; ++index) {
        const std::uint64_t b = OddAt(index);
        std::uint64_t inverse = table.stepped[index];
        std::uint64_t first = table.firstDifference[index];
        std::uint64_t second = table.secondDifference[index];
        for (std::uint64_t e = kWideFirstStretch; e < kWideFirstStretch + 4; ++e) {
            if (!Inverts(b + (e << kWideBaseBits), inverse)) {
                return false;
            }
            inverse += first;
            first += second;
            second += table.thirdDifference[index];
        }
        const std::uint64_t lastStretch = kWideStretchCount - 1;
        if (!Inverts(b + (lastStretch << kWideBaseBits),
                     CubicInverse(OddInverse(b), lastStretch))) {
            return false;
        }
    }
    for (std::uint64_t s = kWideFirstStretch; s < kWideStretchCount; ++s) {
        const std::uint64_t blockEnd = (s + kWideThresholdBlock) << kWideBaseBits;
        if (table.threshold[s] > kInverseMask / blockEnd) {
            return false;
        }
    }
    return true;
}

}  // namespace

constexpr WideOddDivisorTable kWideOddDivisors = MakeTable();
static_assert(TableHolds(kWideOddDivisors));

}  // namespace arvelon::primality
