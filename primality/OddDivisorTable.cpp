// The odd-divisor table, computed by the compiler and checked as it is made.
#include "primality/OddDivisorTable.h"

#include "primality/OddInverse.h"

namespace arvelon::primality {
namespace {

constexpr std::uint32_t kLargestWord = 0xFFFFFFFF;
constexpr std::uint32_t kLargestBelowTwoTo31 = 0x7FFFFFFF;

constexpr OddDivisorTable MakeTable() {
    OddDivisorTable table{};
    for (std::uint32_t index = 0; index < kOddDivisorCount; ++index) {
        const std::uint32_t o = OddAt(index);
        table.inverse[index] = OddInverse(o);
        table.limit[index] = (kLargestWord / o) ^ kSignedOrder;
    }
    for (std::uint32_t block = 0; block < kOddDivisorCount / kThresholdBlock; ++block) {
        table.threshold[block] =
            (kLargestBelowTwoTo31 / OddAt(block * kThresholdBlock)) ^ kSignedOrder;
    }
    return table;
}

// Every inverse is one, and every block from kFirstThresholdIndex on is decided by its
// threshold: no odd number of the block that fails to divide m < 2^31 can reach it.
constexpr bool TableHolds(const OddDivisorTable& table) {
    for (std::uint32_t index = 0; index < kOddDivisorCount; ++index) {
        if (OddAt(index) * table.inverse[index] != 1) {
            return false;
        }
    }
    for (std::uint32_t first = kFirstThresholdIndex; first < kOddDivisorCount;
         first += kThresholdBlock) {
        const std::uint32_t lastOdd = OddAt(first + kThresholdBlock - 1);
        const std::uint32_t threshold = table.threshold[first / kThresholdBlock] ^ kSignedOrder;
        if (threshold > kLargestWord / lastOdd) {
            return false;
        }
    }
    return true;
}

}  // namespace

constexpr OddDivisorTable kOddDivisors = MakeTable();
static_assert(TableHolds(kOddDivisors));
static_assert(kFirstThresholdIndex % kThresholdBlock == 0);

}  // namespace arvelon::primality
