// The fixed table behind the stepped odd-part kernels: for each odd base below 2^13, where the
// walk of its products with a number starts, and the thresholds that tell a divisor from the
// products' high halves.
#pragma once

#include <cstdint>

namespace arvelon::primality {

// An odd o below 2^24 is b + 2^13 * e for an odd base b below 2^13 and its stretch e below 2^11.
inline constexpr int kSteppedBaseBits = 13;
inline constexpr std::uint32_t kSteppedBaseBound = std::uint32_t{1} << kSteppedBaseBits;
inline constexpr std::uint32_t kSteppedBaseCount = kSteppedBaseBound / 2;
inline constexpr std::uint32_t kSteppedStretchCount = std::uint32_t{1} << (24 - kSteppedBaseBits);

// The kernels take numbers below 2^48 and decide them modulo 2^52, with every product kept
// 2^12 times larger in a 64-bit lane, so that the lane's arithmetic modulo 2^64 is arithmetic
// modulo 2^52 on the product's top 52 bits.
inline constexpr int kSteppedNumberBits = 48;
inline constexpr int kSteppedInverseBits = 52;
inline constexpr int kSteppedScale = 64 - kSteppedInverseBits;

// Consecutive stretches that share one threshold (below); the first block holds stretches 1 to
// 7, as stretch 0 is decided by each base's own limit.
inline constexpr std::uint32_t kSteppedThresholdBlock = 8;
inline constexpr std::uint32_t kSteppedBlockCount = kSteppedStretchCount / kSteppedThresholdBlock;

// The product P = m * o^-1 modulo 2^52 decides whether o divides m: the multiples of o below 2^52
// map one to one onto 0 to (2^52 - 1) / o, every other m above it (OddDivisorTable.h, in 32
// bits). For m < 2^48 a divisor gives P = m / o <= (2^48 - 1) / o.
//
// The products are not multiplied out one by one: with x the inverse of b and y = 2^13 * e * x,
// b + 2^13 * e = b * (1 + y) modulo 2^52, and (1 + y)(1 - y + y^2 - y^3) = 1 - y^4, where y^4 is
// a multiple of 2^52. So the inverse of b + 2^13 * e is x * (1 - y + y^2 - y^3) modulo 2^52, a
// polynomial C(e) of degree 3 with whole coefficients, and 2^12 * m * C(e) modulo 2^64 is 2^12
// times P, a cubic in e too. Its fourth difference is 0: a walk that adds the first difference
// to the product, the second to the first and the constant third to the second gives the exact
// product at every stretch, once it starts from the right four values at stretch 0. Those are m
// times the table's four values (2^12 * C(0) and its three differences), modulo 2^64, as the
// product is linear in m; bits of C above 52 leave the lane, as 2^12 * 2^52 = 2^64.
//
// A lane's high 32 bits are P >> 20, so the kernels compare those alone: a set of odd numbers
// from oMin to oMax has one threshold t = ((2^48 - 1) / oMin) >> 20, which every divisor's high
// half is at most, and which is below (((2^52 - 1) / oMax) + 1) >> 20, where every non-divisor's
// high half starts, wherever oMax stays clear of 16 * oMin; here it is at most 8 * oMin. The sets
// are each base alone at stretch 0 (its limit) and each block of stretches above it, whose odd
// numbers lie in (2^13 * s0, 2^13 * s1) for the block's stretches [s0, s1); the table's
// construction checks the inequality for every one of them. Both are stored as
// t * 2^32 + 2^32 - 1, so that comparing a whole lane with them compares its high half with t.
//
// With 2^12 * C(e) = 2^12 * x - 2^25 * x^2 * e + 2^38 * x^3 * e^2 - 2^51 * x^4 * e^3, the
// second difference at 0, 2^39 * x^3 - 6 * 2^51 * x^4, is a multiple of 2^39 and the constant
// third, -6 * 2^51 * x^4, one of 2^52. The table keeps them divided by those powers: m times
// either, modulo 2^64, is then the low 32 bits of m times the entry, shifted back, one multiply
// where a whole product takes three.
inline constexpr int kSecondDifferenceShift = 39;
inline constexpr int kThirdDifferenceShift = 52;

struct SteppedOddDivisorTable {
    // The walk's state at stretch 0 for the number 1: 2^12 times the inverse of b, and the
    // cubic's three differences, modulo 2^64, the last two shifted down as above.
    alignas(64) std::uint64_t product[kSteppedBaseCount];
    alignas(64) std::uint64_t firstDifference[kSteppedBaseCount];
    alignas(64) std::uint64_t secondDifference[kSteppedBaseCount];
    alignas(64) std::uint64_t thirdDifference[kSteppedBaseCount];
    alignas(64) std::uint64_t limit[kSteppedBaseCount];
    // By block of stretches.
    std::uint64_t threshold[kSteppedBlockCount];
};

extern const SteppedOddDivisorTable kSteppedOddDivisors;

// The block of stretches that holds stretch s.
constexpr std::uint32_t SteppedBlockOf(std::uint32_t stretch) {
    return stretch / kSteppedThresholdBlock;
}

}  // namespace arvelon::primality
