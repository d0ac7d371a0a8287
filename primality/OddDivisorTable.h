// The table behind the odd-divisor kernels: each odd number below 2^16 with its inverse modulo
// 2^32 and the limits that tell its multiples.
#pragma once

#include <cstdint>

namespace arvelon::primality {

// The table holds every odd o below 2^16 at index (o - 1) / 2. With the powers of two, these odd
// parts make every divisor of the Fast test for numbers below 2^32.
inline constexpr std::uint32_t kOddDivisorBound = std::uint32_t{1} << 16;
inline constexpr std::uint32_t kOddDivisorCount = kOddDivisorBound / 2;

// Blocks of this many consecutive entries share one threshold (below); a multiple of every
// vector width the kernels use.
inline constexpr std::uint32_t kThresholdBlock = 64;

// The first entry of the first block whose threshold decides it: the blocks before it have odd
// numbers too far apart for one threshold, and are decided lane by lane.
inline constexpr std::uint32_t kFirstThresholdIndex = kThresholdBlock;

// Multiplying by o's inverse modulo 2^32 maps the multiples of o below 2^32 one to one onto the
// numbers from 0 to (2^32 - 1) / o, the limit; every other m < 2^32 lands above. So o divides m
// exactly when m * inverse <= limit, computed modulo 2^32.
//
// For m < 2^31 a block of odd numbers from oMin to oMax has one threshold, (2^31 - 1) / oMin,
// rounded down: a divisor of m gives m / o, at most that, and any other odd number of the block
// more than (2^32 - 1) / oMax. Where the threshold is not above the latter, which the table's
// construction checks for every block from kFirstThresholdIndex on, the least product of the
// block is at most the threshold exactly when some odd number of the block divides m.
//
// Limits and thresholds are stored in signed order: x + 2^31 modulo 2^32, which read as a signed
// 32-bit number is x - 2^31 and orders as x does unsigned. AVX2 compares signed numbers only, and
// the products come in the same order for free: (m + 2^31) * inverse = m * inverse + 2^31
// modulo 2^32, as every inverse is odd.
inline constexpr std::uint32_t kSignedOrder = std::uint32_t{1} << 31;

struct OddDivisorTable {
    alignas(64) std::uint32_t inverse[kOddDivisorCount];
    alignas(64) std::uint32_t limit[kOddDivisorCount];
    std::uint32_t threshold[kOddDivisorCount / kThresholdBlock];
};

extern const OddDivisorTable kOddDivisors;

// The entry of the odd number o, and the odd number of an entry.
constexpr std::uint32_t OddIndex(std::uint32_t o) {
    return o / 2;
}

constexpr std::uint32_t OddAt(std::uint32_t index) {
    return 2 * index + 1;
}

}  // namespace arvelon::primality
