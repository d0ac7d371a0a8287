// The two primality tests against known answers and against each other.
#include <gtest/gtest.h>

#include <vector>

#include "core/Primality.h"

namespace arvelon::core {
namespace {

TEST(PrimalityTest, KnownSmallCandidates) {
    const struct {
        std::uint64_t n;
        bool prime;
    } cases[] = {{3, true},   {4, false},    {5, true},     {6, false},
                 {7, true},   {8, false},    {9, false},    {11, true},
                 {13, true},  {15, false},   {21, false},   {25, false},
                 {49, false}, {1001, false}, {65537, true}, {1000003, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsPrimeSlow(c.n), c.prime) << c.n;
        EXPECT_EQ(IsPrimeFast(c.n), c.prime) << c.n;
    }
    // The Fast test needs no division for the two smallest primes.
    EXPECT_TRUE(IsPrimeFast(2));
}

TEST(PrimalityTest, SquaresOfPrimesAreFoundByTheDivisorAtTheRoot) {
    for (const std::uint64_t p : {2u, 3u, 5u, 7u, 65521u}) {
        EXPECT_FALSE(IsPrimeFast(p * p)) << p * p;
    }
    // 4294967291 is the largest prime below 2^32; its square is the largest such square in
    // 64 bits, where j*j must not overflow.
    EXPECT_FALSE(IsPrimeFast(std::uint64_t{4294967291} * 4294967291));
}

TEST(PrimalityTest, BothTestsAgreeWithASieveUpToOneHundredThousand) {
    constexpr std::uint64_t kLimit = 100000;
    std::vector<bool> composite(kLimit + 1);
    for (std::uint64_t i = 2; i * i <= kLimit; ++i) {
        for (std::uint64_t k = i * i; k <= kLimit; k += i) {
            composite[k] = true;
        }
    }
    std::uint64_t slowCount = 1;  // 2 is counted by the caller
    std::uint64_t fastCount = 1;
    for (std::uint64_t n = 3; n <= kLimit; ++n) {
        ASSERT_EQ(IsPrimeSlow(n), !composite[n]) << n;
        slowCount += IsPrimeSlow(n);
        if (n % 2 == 1) {
            ASSERT_EQ(IsPrimeFast(n), !composite[n]) << n;
            fastCount += IsPrimeFast(n);
        }
    }
    EXPECT_EQ(slowCount, 9592u);
    EXPECT_EQ(fastCount, 9592u);
}

}  // namespace
}  // namespace arvelon::core
