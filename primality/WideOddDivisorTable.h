// The fixed tables behind the wide odd-part kernel: inverses modulo 2^52 of the odd numbers below
// 2^17, and the state from which the inverse of every larger odd divisor below 2^24 is stepped.
#pragma once

#include <cstdint>

namespace arvelon::primality {

// The odd numbers below 2^17 have their inverses in the table, at index (o - 1) / 2, and their
// blocks of kWideBlockEntries a threshold each.
inline constexpr std::uint32_t kWideTabledBound = std::uint32_t{1} << 17;
inline constexpr std::uint32_t kWideTabledCount = kWideTabledBound / 2;
inline constexpr std::uint32_t kWideBlockEntries = 64;
// The entries below this one are decided by their own limits.
inline constexpr std::uint32_t kWideFirstThresholdIndex = 8;

// An odd o' from 2^17 to 2^24 is b + 2^13 * e for an odd base b below 2^13 and its stretch e from
// 16 to 2^11 - 1.
inline constexpr int kWideBaseBits = 13;
inline constexpr std::uint32_t kWideBaseBound = std::uint32_t{1} << kWideBaseBits;
inline constexpr std::uint32_t kWideBaseCount = kWideBaseBound / 2;
inline constexpr std::uint32_t kWideStretchCount = std::uint32_t{1} << (24 - kWideBaseBits);
inline constexpr std::uint32_t kWideFirstStretch = kWideTabledBound >> kWideBaseBits;

// The kernel takes numbers below 2^48 and works modulo 2^52.
inline constexpr int kWideNumberBits = 48;
inline constexpr int kWideInverseBits = 52;

// Consecutive stretches that share one threshold (below).
inline constexpr std::uint32_t kWideThresholdBlock = 8;

// Multiplying by o's inverse modulo 2^52 maps the multiples of o below 2^52 one to one onto the
// numbers from 0 to (2^52 - 1) / o, its limit, and every other m < 2^52 above it. So o divides m
// exactly when m * inverse mod 2^52 <= limit.
//
// For m < 2^48 a block of the table with odd numbers from oMin to oMax has one threshold,
// (2^48 - 1) / oMin: a divisor gives m / o, at most that, and any other more than
// (2^52 - 1) / oMax, which is not below it where oMax <= 16 * oMin: in every block, counting its
// odd numbers from 17 on. The first eight entries (1 to 15) are decided by their limits.
//
// Inverses above the table come from a cubic: with x the inverse of b and y = 2^13 * e * x,
// o' = b + 2^13 * e = b * (1 + y) modulo 2^52, and (1 + y)(1 - y + y^2 - y^3) = 1 - y^4, where
// y^4 is a multiple of 2^52. So o'^-1 = x * (1 - y + y^2 - y^3) modulo 2^52: a polynomial of
// degree 3 in e with whole coefficients. Its fourth difference is 0, so a walk that adds the
// first difference to the inverse, the second to the first and the constant third to the second
// gives the exact inverse at every stretch once it starts from the right four values at its first
// stretch. The walk runs on 64-bit lanes modulo 2^64, which keeps the low 52 bits exact; the
// multiply reads those alone.
//
// For m < 2^48 and the stretches from s to s + 7, every o' lies in (2^13 * s, 2^13 * (s + 8)),
// so a divisor gives m / o' <= (2^48 - 1) / (2^13 * s), the threshold of s, and every other o'
// more than (2^52 - 1) / (2^13 * (s + 8)). The table's construction checks that the threshold is
// not above the latter for every s from 16: the least product of a block of stretches is at most
// the threshold exactly when some o' of the block divides m.
struct WideOddDivisorTable {
    alignas(64) std::uint64_t inverse[kWideTabledCount];
    alignas(64) std::uint64_t limit[kWideFirstThresholdIndex];
    std::uint64_t blockThreshold[kWideTabledCount / kWideBlockEntries];
    // The walk's state at its first stretch: the inverse of b + 2^17 and its three differences.
    alignas(64) std::uint64_t stepped[kWideBaseCount];
    alignas(64) std::uint64_t firstDifference[kWideBaseCount];
    alignas(64) std::uint64_t secondDifference[kWideBaseCount];
    alignas(64) std::uint64_t thirdDifference[kWideBaseCount];
    // By the first stretch of a block; the entries below kWideFirstStretch are not used.
    std::uint64_t threshold[kWideStretchCount];
};

extern const WideOddDivisorTable kWideOddDivisors;

}  // namespace arvelon::primality
