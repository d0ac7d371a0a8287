// The stepped odd-divisor table, computed by the compiler and checked as it is made.
#include "primality/SteppedOddDivisorTable.h"

#include "primality/OddInverse.h"

namespace arvelon::primality {
namespace {

constexpr std::uint64_t kInverseMask = (std::uint64_t{1} << kSteppedInverseBits) - 1;
constexpr std::uint64_t kLargestNumber = (std::uint64_t{1} << kSteppedNumberBits) - 1;
// The high half of a lane is P >> 20.
constexpr int kHighHalfShift = 32 - kSteppedScale;

constexpr std::uint64_t OddAt(std::uint32_t index) {
    return 2 * std::uint64_t{index} + 1;
}

// 2^12 times the cubic of SteppedOddDivisorTable.h at stretch e, modulo 2^64.
constexpr std::uint64_t ScaledCubic(std::uint64_t x, std::uint64_t e) {
    return CubicInverse(x, kSteppedBaseBits, e) << kSteppedScale;
}

// The threshold of the odd numbers from oMin to oMax, as stored: t * 2^32 + 2^32 - 1.
constexpr std::uint64_t Threshold(std::uint64_t oMin) {
    return ((kLargestNumber / oMin) >> kHighHalfShift << 32) | 0xFFFFFFFF;
}

// True when every non-divisor from oMin to oMax has its high half above the threshold of oMin.
constexpr bool ThresholdHolds(std::uint64_t oMin, std::uint64_t oMax) {
    const std::uint64_t leastNonDivisor = kInverseMask / oMax + 1;
    return (Threshold(oMin) >> 32) < (leastNonDivisor >> kHighHalfShift);
}

// The least and the largest odd number of a block of stretches.
constexpr std::uint64_t FirstOddOf(std::uint32_t block) {
    const std::uint64_t first = block == 0 ? 1 : block * kSteppedThresholdBlock;
    return (first << kSteppedBaseBits) + 1;
}

constexpr std::uint64_t LastOddOf(std::uint32_t block) {
    return (std::uint64_t{block + 1} * kSteppedThresholdBlock << kSteppedBaseBits) - 1;
}

constexpr SteppedOddDivisorTable MakeTable() {
    SteppedOddDivisorTable table{};
    for (std::uint32_t index = 0; index < kSteppedBaseCount; ++index) {
        const std::uint64_t x = OddInverse(OddAt(index));
        const std::uint64_t q0 = ScaledCubic(x, 0);
        const std::uint64_t q1 = ScaledCubic(x, 1);
        const std::uint64_t q2 = ScaledCubic(x, 2);
        const std::uint64_t q3 = ScaledCubic(x, 3);
        table.product[index] = q0;
        table.firstDifference[index] = q1 - q0;
        table.secondDifference[index] = (q2 - 2 * q1 + q0) >> kSecondDifferenceShift;
        table.thirdDifference[index] = (q3 - 3 * q2 + 3 * q1 - q0) >> kThirdDifferenceShift;
        table.limit[index] = Threshold(OddAt(index));
    }
    for (std::uint32_t block = 0; block < kSteppedBlockCount; ++block) {
        table.threshold[block] = Threshold(FirstOddOf(block));
    }
    return table;
}

// True when the top 52 bits of a lane are the inverse of o modulo 2^52.
constexpr bool Inverts(std::uint64_t o, std::uint64_t lane) {
    return (((lane >> kSteppedScale) * o) & kInverseMask) == 1;
}

// The second and third differences are multiples of their powers of two.
constexpr bool DifferencesShiftExactly(std::uint64_t x) {
    const std::uint64_t q0 = ScaledCubic(x, 0);
    const std::uint64_t q1 = ScaledCubic(x, 1);
    const std::uint64_t q2 = ScaledCubic(x, 2);
    const std::uint64_t q3 = ScaledCubic(x, 3);
    const std::uint64_t second = q2 - 2 * q1 + q0;
    const std::uint64_t third = q3 - 3 * q2 + 3 * q1 - q0;
    return (second & ((std::uint64_t{1} << kSecondDifferenceShift) - 1)) == 0 &&
           (third & ((std::uint64_t{1} << kThirdDifferenceShift) - 1)) == 0;
}

// The differences are multiples of the powers they are shifted by; the walk from stretch 0 gives
// the inverses at the first four stretches, which fix the cubic, and the cubic the one at the
// last stretch; every base's limit and every block's threshold tells its divisors from the rest.
constexpr bool TableHolds(const SteppedOddDivisorTable& table) {
    for (std::uint32_t index = 0; index < kSteppedBaseCount; ++index) {
        const std::uint64_t b = OddAt(index);
        std::uint64_t product = table.product[index];
        std::uint64_t first = table.firstDifference[index];
        std::uint64_t second = table.secondDifference[index] << kSecondDifferenceShift;
        const std::uint64_t third = table.thirdDifference[index] << kThirdDifferenceShift;
        if (!DifferencesShiftExactly(OddInverse(b))) {
            return false;
        }
        for (std::uint64_t e = 0; e < 4; ++e) {
            if (!Inverts(b + (e << kSteppedBaseBits), product)) {
                return false;
            }
            product += first;
            first += second;
            second += third;
        }
        const std::uint64_t lastStretch = kSteppedStretchCount - 1;
        if (!Inverts(b + (lastStretch << kSteppedBaseBits),
                     ScaledCubic(OddInverse(b), lastStretch)) ||
            !ThresholdHolds(b, b)) {
            return false;
        }
    }
    for (std::uint32_t block = 0; block < kSteppedBlockCount; ++block) {
        if (!ThresholdHolds(FirstOddOf(block), LastOddOf(block))) {
            return false;
        }
    }
    return true;
}

}  // namespace

constexpr SteppedOddDivisorTable kSteppedOddDivisors = MakeTable();
static_assert(TableHolds(kSteppedOddDivisors));

}  // namespace arvelon::primality
