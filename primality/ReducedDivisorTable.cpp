// The reduced divisor table, computed when a count needs it and checked as it is made.
#include "primality/ReducedDivisorTable.h"

#include <stdexcept>
#include <string>

#include "primality/OddDivisorTable.h"
#include "primality/OddDivisors.h"
#include "primality/OddInverse.h"
#include "primality/Primality.h"

namespace arvelon::primality {
namespace {

// Builds, for each odd number that may have to be tried as a divisor, its inverse modulo 2^32 and
// 2^30 modulo it, in whole blocks that share one threshold each. The constructor checks the bound,
// sizes the blocks from it and tests the arithmetic the scan relies on, throwing before any table
// exists if a test fails.
constexpr std::uint32_t kLargestWord = 0xFFFFFFFF;
constexpr std::uint32_t kLargestBelowTwoTo31 = 0x7FFFFFFF;
constexpr std::uint64_t kTwoTo30 = std::uint64_t{1} << kReducedLowBits;

// The whole blocks that hold every odd number up to the last divisor of numberBound - 1.
std::size_t BlocksFor(std::uint64_t numberBound) {
    const std::uint64_t entries =
        OddIndex(static_cast<std::uint32_t>(LastFastDivisor(numberBound - 1))) + 1;
    constexpr std::uint64_t kPerBlock = ReducedDivisorTable::kBlockEntries;
    // Rounds up, so 65 entries take 2 blocks; the spare lanes are filled with real odd numbers
    // too.
    return static_cast<std::size_t>((entries + kPerBlock - 1) / kPerBlock);
}

[[noreturn]] void Refuse(const char* what) {
    throw std::logic_error(std::string("reduced divisor table: ") + what);
}

}  // namespace

std::size_t ReducedDivisorTable::BytesFor(std::uint64_t numberBound) {
    // 516 bytes a block: 64 inverses, 64 residues and one threshold.
    return BlocksFor(numberBound) * (sizeof(Block) + sizeof(std::uint32_t));
}

ReducedDivisorTable::ReducedDivisorTable(std::uint64_t numberBound) : numberBound_(numberBound) {
    if (numberBound <= kOddPartNumberBound || numberBound > kReducedNumberBound) {
        throw std::invalid_argument("reduced divisor table: the bound is outside (2^32, 2^40]");
    }
    blocks_.resize(BlocksFor(numberBound));
    thresholds_.resize(blocks_.size());
    // The largest a of the numbers, and the largest odd number of the table: a * (o - 1) <= 2^30
    // keeps every t below 2^31.
    const std::uint64_t largestA = (numberBound - 1) >> kReducedLowBits;
    const std::uint64_t largestOdd =
        OddAt(static_cast<std::uint32_t>(blocks_.size() * kBlockEntries - 1));
    // The residue is at most o - 1 and b is below 2^30, so t stays below 2^31. For 2^40, a is at
    // most 1023.
    if (largestA * (largestOdd - 1) > kTwoTo30) {
        Refuse("a * (o - 1) exceeds 2^30");
    }
    for (std::uint32_t block = 0; block < blocks_.size(); ++block) {
        for (std::uint32_t lane = 0; lane < kBlockEntries; ++lane) {
            const std::uint32_t o = OddAt(block * kBlockEntries + lane);
            const std::uint32_t inverse = OddInverse(o);
            if (o * inverse != 1) {
                Refuse("an inverse is wrong");
            }
            blocks_[block].inverse[lane] = inverse;
            blocks_[block].residue[lane] = static_cast<std::uint32_t>(kTwoTo30 % o);
        }
        const std::uint32_t leastOdd = OddAt(block * kBlockEntries);
        const std::uint32_t threshold = kLargestBelowTwoTo31 / leastOdd;
        const std::uint32_t lastOdd = OddAt(block * kBlockEntries + kBlockEntries - 1);
        // A divisor's product is t / o, at most (2^31 - 1) / leastOdd; a non-divisor's exceeds
        // (2^32 - 1) / lastOdd. Block 1 holds 129 to 255: 16647160 against 16843009. Block 0 would
        // fail, and the scan uses limits there.
        if (block > 0 && threshold > kLargestWord / lastOdd) {
            Refuse("a block's threshold reaches a non-divisor");
        }
        thresholds_[block] = threshold ^ kSignedOrder;
    }
    // Taken once the vectors have their final size, as a later resize could leave them dangling.
    blockData_ = blocks_.data();
    thresholdData_ = thresholds_.data();
}

}  // namespace arvelon::primality
