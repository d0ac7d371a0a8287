// The primality tests and their divisor kernels against a sieve and one-at-a-time division.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "Sanitized.h"
#include "Sieve.h"
#include "primality/DivisorKernels.h"
#include "primality/FastTestPlan.h"
#include "primality/InstructionSet.h"
#include "primality/KernelDispatch.h"
#include "primality/OddDivisorTable.h"
#include "primality/OddDivisors.h"
#include "primality/Primality.h"
#include "primality/ReducedDivisorTable.h"
#include "primality/SteppedOddDivisors.h"
#include "primality/WideOddDivisorTable.h"
#include "primality/WideOddDivisors.h"

namespace arvelon::primality {
namespace {

constexpr std::uint64_t TwoTo(int exponent) {
    return std::uint64_t{1} << exponent;
}

constexpr std::uint64_t kLargest = ~std::uint64_t{0};

// Under the sanitizers the long sweeps take a tenth of their numbers.
using test::kSanitized;

using test::SieveUpTo;

// The reference answers for single ranges and large numbers: one divisor at a time.
bool SomeDivisorIn(std::uint64_t n, std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t j = first; j <= last; ++j) {
        if (n % j == 0) {
            return true;
        }
    }
    return false;
}

bool IsPrimeByDivision(std::uint64_t n) {
    for (std::uint64_t d = 2; d <= n / d; ++d) {
        if (n % d == 0) {
            return false;
        }
    }
    return n >= 2;
}

// The first prime from n and the last below it, as `isPrime` tells them.
std::uint64_t PrimeFrom(std::uint64_t n, bool (*isPrime)(std::uint64_t) = IsPrimeByDivision) {
    while (!isPrime(n)) {
        ++n;
    }
    return n;
}

std::uint64_t PrimeBelow(std::uint64_t n, bool (*isPrime)(std::uint64_t) = IsPrimeByDivision) {
    do {
        --n;
    } while (!isPrime(n));
    return n;
}

std::string ParamSetName(const testing::TestParamInfo<InstructionSet>& info) {
    return SetName(info.param);
}

// Miller and Rabin's test with the bases 2 to 17, exact below 3.4 * 10^14, past 2^48: a reference
// that does not divide at all, for finding primes quickly.
bool IsPrimeBelowTwoTo48(std::uint64_t n) {
    if (n < 2) {
        return false;
    }
    constexpr std::uint64_t kBases[] = {2, 3, 5, 7, 11, 13, 17};
    for (const std::uint64_t p : kBases) {
        if (n % p == 0) {
            return n == p;
        }
    }
    __extension__ using Wide = unsigned __int128;
    const auto times = [n](std::uint64_t a, std::uint64_t b) {
        return static_cast<std::uint64_t>(Wide{a} * b % n);
    };
    const auto power = [n, times](std::uint64_t base, std::uint64_t exponent) {
        std::uint64_t result = 1;
        for (base %= n; exponent > 0; exponent >>= 1, base = times(base, base)) {
            if (exponent & 1) {
                result = times(result, base);
            }
        }
        return result;
    };
    int twos = 0;
    std::uint64_t odd = n - 1;
    for (; odd % 2 == 0; odd /= 2) {
        ++twos;
    }
    for (const std::uint64_t base : kBases) {
        std::uint64_t x = power(base, odd);
        bool witness = x != 1 && x != n - 1;
        for (int i = 1; i < twos && witness; ++i) {
            x = times(x, x);
            witness = x != n - 1;
        }
        if (witness) {
            return false;
        }
    }
    return true;
}

// The first prime from n and the last below it, for n below 2^48.
std::uint64_t OraclePrimeFrom(std::uint64_t n) {
    return PrimeFrom(n, IsPrimeBelowTwoTo48);
}

std::uint64_t OraclePrimeBelow(std::uint64_t n) {
    return PrimeBelow(n, IsPrimeBelowTwoTo48);
}

// The largest prime q with o * q < bound, for bound <= 2^32 and o < bound / 2.
std::uint64_t LargestPrimeKeepingTheProductBelow(std::uint64_t bound, std::uint64_t o) {
    std::uint64_t q = (bound - 1) / o;
    while (!IsPrimeBelowTwoTo48(q)) {
        --q;
    }
    return q;
}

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
    // 64 bits, where j*j must not overflow. The whole test would take 2^32 divisions, so the
    // last divisor and the divisions that end at it are checked on their own.
    const std::uint64_t root = 4294967291;
    EXPECT_EQ(LastFastDivisor(root * root), root);
    EXPECT_TRUE(HasDivisor(DivisorKernel::kRemainder, root * root, root - 16, root));
}

TEST(PrimalityTest, BothTestsAgreeWithASieveUpToOneHundredThousand) {
    constexpr std::uint64_t kLimit = 100000;
    const std::vector<bool> composite = SieveUpTo(kLimit);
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

TEST(PrimalityTest, TheLastFastDivisorIsTheIntegerSquareRoot) {
    std::vector<std::uint64_t> numbers = {0, 1, 2, 3, 4, 8, 9, 10, kLargest - 1, kLargest};
    // Squares where the root of the number rounded to double may be off by one.
    for (const std::uint64_t root : {std::uint64_t{4095}, TwoTo(26) + 3, std::uint64_t{94906267},
                                     TwoTo(31) - 1, TwoTo(32) - 1}) {
        numbers.insert(numbers.end(), {root * root - 1, root * root, root * root + 1});
    }
    for (const std::uint64_t n : numbers) {
        const std::uint64_t j = LastFastDivisor(n);
        ASSERT_LT(j, TwoTo(32)) << n;
        EXPECT_LE(j * j, n) << n;
        if (j + 1 < TwoTo(32)) {
            EXPECT_GT((j + 1) * (j + 1), n) << n;
        }
    }
}

TEST(PrimalityTest, TheFastestSupportedSetIsChosen) {
    EXPECT_TRUE(IsSupported(InstructionSet::kPortable));
    EXPECT_TRUE(IsSupported(FastestSupportedSet()));
    // Each vector set needs the ones before it, and the fastest is the last one supported.
    for (const InstructionSet set : kInstructionSets) {
        if (IsSupported(set)) {
            EXPECT_GE(FastestSupportedSet(), set) << SetName(set);
        } else {
            EXPECT_LT(FastestSupportedSet(), set) << SetName(set);
        }
    }
}

// The whole tests, on each instruction set this processor runs.
class PrimalityOnEachSet : public testing::TestWithParam<InstructionSet> {
  protected:
    void SetUp() override {
        if (!IsSupported(GetParam())) {
            GTEST_SKIP() << "not supported by this processor";
        }
    }
};

// The vector kernels sweep every number below 2^22 (Fast; even ones too, which take their own
// path through the odd parts) and every number up to 2 * 10^5 (Slow). The portable set is the
// plain loop itself and some fifty times slower, so it sweeps a tenth of that.
std::uint64_t SweepLimit(InstructionSet set, std::uint64_t limit) {
    return set == InstructionSet::kPortable ? limit / 10 : limit;
}

TEST_P(PrimalityOnEachSet, FastAgreesWithASieveOnEveryNumber) {
    const std::uint64_t limit = SweepLimit(GetParam(), TwoTo(22) - 1);
    const std::vector<bool> composite = SieveUpTo(limit);
    for (std::uint64_t n = 2; n <= limit; ++n) {
        ASSERT_EQ(IsPrimeFast(n, GetParam()), !composite[n]) << n;
    }
}

// Windows of consecutive numbers where the odd parts change their ways: near 10^9, across 2^31
// (above it the first level is decided lane by lane), and across 2^32, where the odd parts hand
// over to the division kernels.
TEST_P(PrimalityOnEachSet, FastAgreesWithASieveInWindowsAtTheOddPartEdges) {
    const std::uint64_t width = SweepLimit(GetParam(), 100000) / 100 * 100;
    for (const std::uint64_t first : {std::uint64_t{1000000000}, TwoTo(31) - 1 - width / 2,
                                      TwoTo(31) - width / 2, TwoTo(32) - width / 2}) {
        const std::vector<bool> composite = test::SieveWindow(first, width);
        for (std::uint64_t n = first; n < first + width; ++n) {
            ASSERT_EQ(IsPrimeFast(n, GetParam()), !composite[n - first]) << n;
        }
    }
}

// The composites whose only divisors below the root are hardest to find: squares of primes, whose
// divisor is the last one tried; and o * q for every odd o of the table, q the largest prime that
// keeps the product below 2^31 or 2^32, whose quotient by o is the largest its lane can see.
TEST_P(PrimalityOnEachSet, FastFindsTheDivisorOfSquaresAndOfProductsAtTheBounds) {
    if (GetParam() == InstructionSet::kPortable) {
        GTEST_SKIP() << "the portable set is the plain loop, which these cases would take minutes";
    }
    for (std::uint64_t p = 3; p < kOddDivisorBound; p += 2) {
        if (IsPrimeBelowTwoTo48(p)) {
            ASSERT_FALSE(IsPrimeFast(p * p, GetParam())) << p << "^2";
        }
    }
    for (const std::uint64_t bound : {TwoTo(31), TwoTo(32)}) {
        for (std::uint64_t o = 3; o < kOddDivisorBound; o += 2) {
            const std::uint64_t q = LargestPrimeKeepingTheProductBelow(bound, o);
            ASSERT_FALSE(IsPrimeFast(o * q, GetParam())) << o << " * " << q;
        }
    }
}

TEST_P(PrimalityOnEachSet, SlowAgreesWithASieveOnEveryNumber) {
    const std::uint64_t limit = SweepLimit(GetParam(), 200000);
    const std::vector<bool> composite = SieveUpTo(limit);
    for (std::uint64_t m = 3; m <= limit; ++m) {
        ASSERT_EQ(IsPrimeSlow(m, GetParam()), !composite[m]) << m;
    }
}

struct Candidate {
    std::uint64_t n;
    bool prime;
};

// Numbers that need a given kernel or sit at the edge of one, with their answers (products are
// composite, the primes come from division): squares of primes, products of two primes and
// primes around 2^24, 2^32 and 2^48 (above it the 32-bit residual kernel has no divisors left);
// fewer around 2^53, where the wide residual kernel takes over from the double quotient, and
// 2^56, as each costs 0.05 s or more there; and products whose cofactor is just below or above
// 2^24, where a divisor moves between the residual and double kernels. Near 2^64 a whole test
// takes seconds; the kernels are tried there on ranges below.
const std::vector<Candidate>& CandidatesAtTheKernelEdges() {
    static const std::vector<Candidate> candidates = [] {
        std::vector<Candidate> result;
        // The primes just below and just above the root of `bound`.
        const auto primesAroundTheRoot = [](std::uint64_t bound) {
            const std::uint64_t root = LastFastDivisor(bound);
            return std::pair{PrimeBelow(root), PrimeFrom(root + 1)};
        };
        for (const int exponent : {24, 32, 48}) {
            const std::uint64_t bound = TwoTo(exponent);
            const auto [p, q] = primesAroundTheRoot(bound);
            result.insert(result.end(), {{p * p, false},
                                         {p * q, false},
                                         {q * q, false},
                                         {PrimeBelow(bound), true},
                                         {PrimeFrom(bound), true},
                                         {bound - 1, IsPrimeByDivision(bound - 1)},
                                         {bound + 1, IsPrimeByDivision(bound + 1)}});
        }
        const std::uint64_t top = kDoubleQuotientBound;
        const auto [p, q] = primesAroundTheRoot(top);
        result.insert(result.end(), {{p * p, false},
                                     {q * q, false},
                                     {PrimeBelow(top), true},
                                     {PrimeFrom(top), true},
                                     {top + 1, IsPrimeByDivision(top + 1)}});
        const auto [r, s] = primesAroundTheRoot(TwoTo(56));
        result.push_back({r * s, false});
        for (const std::uint64_t cofactor : {PrimeBelow(TwoTo(24)), PrimeFrom(TwoTo(24))}) {
            for (const std::uint64_t factor : {std::uint64_t{3}, PrimeBelow(TwoTo(12)),
                                               PrimeBelow(TwoTo(20)), PrimeBelow(cofactor)}) {
                result.push_back({factor * cofactor, false});
            }
        }
        return result;
    }();
    return candidates;
}

TEST_P(PrimalityOnEachSet, FastAgreesWithDivisionAtTheKernelEdges) {
    if (GetParam() == InstructionSet::kPortable) {
        GTEST_SKIP() << "the portable set has no kernel edges";
    }
    for (const Candidate& c : CandidatesAtTheKernelEdges()) {
        EXPECT_EQ(IsPrimeFast(c.n, GetParam()), c.prime) << c.n;
    }
}

TEST_P(PrimalityOnEachSet, SlowFindsTheFirstDivisorAtTheKernelEdges) {
    // Composites whose first divisor, just below 2^24, falls to the residual kernel; others
    // whose first divisor, just above 2^24, falls to the double kernel; and the top of the
    // 64-bit range.
    const std::uint64_t r = PrimeBelow(TwoTo(24));
    const std::uint64_t s = PrimeBelow(r);
    const std::uint64_t a = PrimeFrom(TwoTo(24));
    const std::uint64_t b = PrimeFrom(a + 1);
    for (const std::uint64_t m : {r * r, s * r, a * a, a * b, kLargest - 1, kLargest}) {
        EXPECT_FALSE(IsPrimeSlow(m, GetParam())) << m;
    }
    // Just above 2^24 a prime is divided by every integer below it, through all three parts
    // of the range: double, residual and double again.
    EXPECT_TRUE(IsPrimeSlow(a, GetParam()));
}

// Ranges that cross the point where one kernel hands over to the next: below 2^53 at n >> 21
// (double to reciprocal), 2^16 (reciprocal to residual), n >> 24 (double to residual) and 2^24
// (residual to double), above it at n >> 51 (remainder to wide residual), 2^20 and n >> 42 (wide
// residual to chained reciprocal) and 2^32 (to remainder); a divisor with quotient 2^25 + 2, for
// which the residual kernel's estimate is off by more than one, so it must stay with the double
// kernel; and the odd n = 2^53 + 1, which rounds to an even double, so no double kernel may try
// its divisor 2.
TEST_P(PrimalityOnEachSet, RangesAcrossTheKernelHandOversAgreeWithDivision) {
    const std::uint64_t nearTop = PrimeBelow(TwoTo(24));
    const std::uint64_t pastTop = PrimeFrom(TwoTo(24));
    const std::uint64_t small = PrimeBelow(TwoTo(12));
    const std::uint64_t large = PrimeBelow(TwoTo(20));
    const std::uint64_t pastWord = PrimeFrom(TwoTo(32));
    const struct {
        std::uint64_t n, first, last;
    } ranges[] = {
        {small * PrimeBelow(TwoTo(24)), small - 20, small + 20},
        {small * PrimeFrom(TwoTo(24)), small - 20, small + 20},
        {large * PrimeBelow(TwoTo(24)), large - 20, large + 20},
        {large * PrimeFrom(TwoTo(24)), large - 20, large + 20},
        {nearTop * 3, nearTop - 20, pastTop + 20},
        {pastTop * 3, nearTop - 20, pastTop + 20},
        {pastTop * 1001, nearTop - 20, pastTop + 20},
        {nearTop * 3 + 1, nearTop - 20, pastTop + 20},
        {4099 * PrimeFrom(TwoTo(21)), 4099 - 20, 4099 + 20},
        {PrimeBelow(TwoTo(16)) * PrimeFrom(TwoTo(16)), TwoTo(16) - 20, TwoTo(16) + 20},
        {small * (TwoTo(51) - 1), small - 20, small + 20},
        {small * (TwoTo(51) + 1), small - 20, small + 20},
        {pastWord * PrimeFrom(TwoTo(21)), TwoTo(32) - 20, pastWord + 20},
        {pastWord * PrimeFrom(TwoTo(21)) + 2, TwoTo(32) - 20, pastWord + 20},
        {PrimeBelow(TwoTo(20)) * PrimeFrom(TwoTo(40)), TwoTo(20) - 20, TwoTo(20) + 20},
        {PrimeFrom(TwoTo(21)) * PrimeBelow(TwoTo(42)), TwoTo(21) - 20, TwoTo(21) + 40},
        {3 * (TwoTo(25) + 2), 3, 3},
        {TwoTo(53) + 1, 2, 2},
    };
    for (const auto& r : ranges) {
        EXPECT_EQ(HasDivisor(GetParam(), r.n, r.first, r.last), SomeDivisorIn(r.n, r.first, r.last))
            << r.n << " [" << r.first << ", " << r.last << "]";
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, PrimalityOnEachSet, testing::ValuesIn(kInstructionSets),
                         ParamSetName);

// The odd-part kernels alone, on the ranges around every edge their loops have: for each odd o of
// the table, the first and last of its vector and of its threshold block among them, ranges that
// start at, end at, or hold the odd o of m = o * q (q a prime above 2^16 or the largest that keeps
// m below 2^31 or 2^32, so that o alone of the range divides it), and the same ranges for m + 2.
class OddDivisorsOnEachSet : public testing::TestWithParam<InstructionSet> {
  protected:
    void SetUp() override {
        if (!IsSupported(GetParam())) {
            GTEST_SKIP() << "not supported by this processor";
        }
    }
};

bool SomeOddDivisorIn(std::uint64_t m, std::uint64_t firstOdd, std::uint64_t lastOdd) {
    for (std::uint64_t o = firstOdd; o <= lastOdd; o += 2) {
        if (m % o == 0) {
            return true;
        }
    }
    return false;
}

TEST_P(OddDivisorsOnEachSet, AgreeWithDivisionAroundEveryEntry) {
    constexpr std::uint64_t kLastOdd = kOddDivisorBound - 1;
    const std::uint64_t largePrime = PrimeFrom(kOddDivisorBound);
    for (std::uint64_t o = 1; o <= kLastOdd; o += 2) {
        std::vector<std::uint64_t> numbers = {o * largePrime};
        for (const std::uint64_t bound : {TwoTo(31), TwoTo(32)}) {
            numbers.push_back(o * LargestPrimeKeepingTheProductBelow(bound, o));
        }
        // Ranges of up to two threshold blocks on either side of o.
        const std::uint64_t span = 2 * 2 * kThresholdBlock;
        const std::uint64_t low = o > span ? o - span : 1;
        const std::uint64_t high = std::min(o + span, kLastOdd);
        const std::pair<std::uint64_t, std::uint64_t> ranges[] = {
            {o, o}, {o, high}, {low, o}, {low, high}, {o + 2 <= high ? o + 2 : high, high}};
        for (const std::uint64_t product : numbers) {
            for (const std::uint64_t m : {product, product + 2}) {
                if (m >= TwoTo(32)) {
                    continue;
                }
                for (const auto& [first, last] : ranges) {
                    ASSERT_EQ(KernelsOf(GetParam())
                                  .oddRange(static_cast<std::uint32_t>(m),
                                            OddIndex(static_cast<std::uint32_t>(first)),
                                            OddIndex(static_cast<std::uint32_t>(last))),
                              SomeOddDivisorIn(m, first, last))
                        << m << " [" << first << ", " << last << "]";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(VectorSets, OddDivisorsOnEachSet,
                         testing::Values(InstructionSet::kAvx2Fma, InstructionSet::kAvx512),
                         ParamSetName);

// The table a count up to 2^40 makes, shared by the tests below as a count's workers share it.
const ReducedDivisorTable& TableBelowTwoTo40() {
    static const ReducedDivisorTable table(kReducedNumberBound);
    return table;
}

// The portable set has no odd-part kernels, nor any set those this build lacks: asked anyway, the
// dispatch refuses rather than answer from some other set's code.
TEST(OddDivisorsTest, TheSetWithoutOddPartKernelsIsRefused) {
    EXPECT_THROW(FamilyHasDivisor(KernelFamily::kOddParts, InstructionSet::kPortable, 1'000'003,
                                  1000, nullptr),
                 std::invalid_argument);
    EXPECT_EQ(KernelsOf(InstructionSet::kPortable).oddRange, nullptr);
    const struct {
        KernelFamily family;
        std::uint64_t n;
    } cases[] = {{KernelFamily::kWideOddParts, TwoTo(40) + 1},
                 {KernelFamily::kReducedOddParts, TwoTo(36) + 1},
                 {KernelFamily::kSteppedOddParts, TwoTo(44) + 1}};
    for (const InstructionSet set : kInstructionSets) {
        for (const auto& c : cases) {
            if (!IsBuilt(c.family, set)) {
                EXPECT_THROW(FamilyHasDivisor(c.family, set, c.n, 1000, &TableBelowTwoTo40()),
                             std::invalid_argument)
                    << FamilyName(c.family) << " on " << SetName(set);
            }
        }
    }
}

// The odd parts from 2^32 to 2^48 on each vector set: the wide ones, the reduced ones below 2^40
// with the table and the stepped ones, which take what the others leave.
class WideOnEachSet : public testing::TestWithParam<InstructionSet> {
  protected:
    void SetUp() override {
        if (GetParam() == InstructionSet::kPortable) {
            GTEST_SKIP() << "the portable set is the plain loop, which these numbers would take "
                            "hours";
        }
        if (!IsSupported(GetParam())) {
            GTEST_SKIP() << "not supported by this processor";
        }
    }
};

// Windows of 10^4 consecutive numbers, odd and even, against a sieve: on both sides of every
// edge of the plan from 2^32 to 2^48, where one family hands over to another on some set (a
// window past 2^48 would take the division kernels minutes), and from 2^36 and 2^44, inside the
// families' spans; a tenth of each under the sanitizers. Below 2^40 without the table too, as the
// Fast method and a count the memory budget refused it test.
struct Window {
    std::string name;
    std::uint64_t first;
};

// Printed by its name in the tests' list.
void PrintTo(const Window& window, std::ostream* out) {
    *out << window.name;
}

constexpr std::uint64_t kWindowWidth = kSanitized ? 1000 : 10000;

// "2to33", "5Times2to31".
std::string EdgeName(std::uint64_t edge) {
    int exponent = 0;
    for (; edge % 2 == 0; edge /= 2) {
        ++exponent;
    }
    const std::string power = "2to" + std::to_string(exponent);
    return edge == 1 ? power : std::to_string(edge) + "Times" + power;
}

std::vector<Window> WindowsAtThePlansEdges() {
    std::vector<std::uint64_t> edges;
    for (const PlanRow& row : kFastTestPlan) {
        for (const std::uint64_t edge : {row.first, row.last + 1}) {
            if (edge >= TwoTo(32) && edge <= TwoTo(48)) {
                edges.push_back(edge);
            }
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<Window> windows = {{"From2to36", TwoTo(36)}, {"From2to44", TwoTo(44)}};
    for (const std::uint64_t edge : edges) {
        if (edge > TwoTo(32)) {
            windows.push_back({"Below" + EdgeName(edge), edge - kWindowWidth});
        }
        if (edge < TwoTo(48)) {
            windows.push_back({"From" + EdgeName(edge), edge});
        }
    }
    return windows;
}

class WideWindowOnEachSet : public testing::TestWithParam<std::tuple<InstructionSet, Window>> {
  protected:
    void SetUp() override {
        const InstructionSet set = std::get<0>(GetParam());
        if (set == InstructionSet::kPortable) {
            GTEST_SKIP() << "the portable set is the plain loop, which these windows would take "
                            "hours";
        }
        if (!IsSupported(set)) {
            GTEST_SKIP() << "not supported by this processor";
        }
    }
};

TEST_P(WideWindowOnEachSet, FastAgreesWithASieve) {
    const auto [set, window] = GetParam();
    const std::vector<bool> composite = test::SieveWindow(window.first, kWindowWidth);
    for (std::uint64_t n = window.first; n < window.first + kWindowWidth; ++n) {
        const bool prime = !composite[n - window.first];
        ASSERT_EQ(IsPrimeFast(n, set, &TableBelowTwoTo40()), prime) << n;
        if (n < kReducedNumberBound) {
            ASSERT_EQ(IsPrimeFast(n, set, nullptr), prime) << n << " without the table";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    SetsAndWindows, WideWindowOnEachSet,
    testing::Combine(testing::ValuesIn(kInstructionSets),
                     testing::ValuesIn(WindowsAtThePlansEdges())),
    [](const testing::TestParamInfo<std::tuple<InstructionSet, Window>>& info) {
        return std::string(SetName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

// Primes next to every edge of the wide and reduced odd parts: the first entries, decided by
// their own limits (3 to 17); the tables' blocks (127, 129, 4095, 4097); the 32-bit table's end,
// where the levels below 2^32 leave the other kernels (2^16); the bases' end (2^13); the wide
// table's end and the walk's first stretch (2^17); the end of the walk's first block of
// stretches (2^17 + 8 * 2^13); the stepped walks' first blocks of stretches (2^16, 2^17 and
// 2^17 + 8 * 2^13 again); the reduced table's end (2^20); the last stretch (2^24).
std::vector<std::uint64_t> PrimesAtTheWideEdges() {
    std::vector<std::uint64_t> primes = {3, 5, 7, 11, 13, 17};
    for (const std::uint64_t edge :
         {std::uint64_t{128}, std::uint64_t{4096}, TwoTo(13), TwoTo(16), TwoTo(17),
          TwoTo(17) + 8 * TwoTo(13), TwoTo(20) - 2, TwoTo(24) - 2}) {
        primes.push_back(OraclePrimeBelow(edge));
        primes.push_back(OraclePrimeFrom(edge + 1));
    }
    return primes;
}

// The range question "does some j from 2 to `last` divide n" on every kernel of `set` that
// takes n.
void ExpectEachOddPartKernel(InstructionSet set, std::uint64_t n, std::uint32_t last,
                             bool expected) {
    for (const KernelFamily family : {KernelFamily::kWideOddParts, KernelFamily::kReducedOddParts,
                                      KernelFamily::kSteppedOddParts}) {
        if (IsBuilt(family, set) && n <= FamilyDomain(family).last) {
            EXPECT_EQ(FamilyHasDivisor(family, set, n, last, &TableBelowTwoTo40()), expected)
                << n << " up to " << last << ", " << FamilyName(family);
        }
    }
}

// n = p * q for each such prime p and the least prime q >= p that puts n past 2^32, and the
// largest that keeps it below 2^40 and 2^48, whose quotient m / p is the largest a threshold or
// a reduction meets: the Fast test finds p, and the range question is false for L = p - 1 and
// true for L = p and p + 1. n + 2 is answered too.
TEST_P(WideOnEachSet, FindsTheLeastFactorAtEachEdge) {
    const InstructionSet set = GetParam();
    for (const std::uint64_t p : PrimesAtTheWideEdges()) {
        const std::uint64_t pastWord = std::max(p, TwoTo(32) / p + 1);
        for (const std::uint64_t q :
             {OraclePrimeFrom(pastWord), OraclePrimeBelow(TwoTo(40) / p + 1),
              OraclePrimeBelow(TwoTo(48) / p + 1)}) {
            if (q < p || p * q < TwoTo(32)) {
                continue;
            }
            const std::uint64_t n = p * q;
            ASSERT_FALSE(IsPrimeFast(n, set, &TableBelowTwoTo40())) << p << " * " << q;
            EXPECT_EQ(IsPrimeFast(n + 2, set, &TableBelowTwoTo40()), IsPrimeBelowTwoTo48(n + 2))
                << n + 2;
            for (const std::uint64_t last : {p - 1, p, p + 1}) {
                if (last >= 2 && last <= LastFastDivisor(n)) {
                    ExpectEachOddPartKernel(set, n, static_cast<std::uint32_t>(last), last >= p);
                }
            }
        }
    }
}

// At each size, the numbers whose only divisor below the root is the last one or near it:
// squares of the primes around the root and products of two of them; and 2^k * p, whose odd
// part is prime, at every level k the size has.
TEST_P(WideOnEachSet, FindsTheDivisorsNearTheRoot) {
    const InstructionSet set = GetParam();
    for (const int exponent : {33, 34, 36, 40, 44, 48}) {
        const std::uint64_t root = LastFastDivisor(TwoTo(exponent) - 1);
        const std::uint64_t p = OraclePrimeBelow(root + 1);
        const std::uint64_t r = OraclePrimeBelow(p);
        const ReducedDivisorTable* table = &TableBelowTwoTo40();
        EXPECT_FALSE(IsPrimeFast(p * p, set, table)) << p << "^2";
        EXPECT_FALSE(IsPrimeFast(r * p, set, table)) << r << " * " << p;
        EXPECT_TRUE(IsPrimeFast(OraclePrimeBelow(TwoTo(exponent)), set, table)) << exponent;
        for (int k = 1; k < exponent - 32; k += 5) {
            EXPECT_FALSE(IsPrimeFast(OraclePrimeBelow(TwoTo(exponent - k)) << k, set, table))
                << "2^" << k << " * p below 2^" << exponent;
        }
    }
}

// The wide kernels read their tables and nothing else that is shared: threads that test the
// same numbers at once, as a Fastest count's workers do, each give the answers one thread gives
// (ThreadSanitizer watches the reads).
TEST_P(WideOnEachSet, ThreadsTestingAtOnceAgreeWithOne) {
    const InstructionSet set = GetParam();
    constexpr std::uint64_t kFirst = TwoTo(36) + 1;
    constexpr int kCount = kSanitized ? 64 : 512;
    const auto primes = [set] {
        std::vector<bool> answers;
        for (int i = 0; i < kCount; ++i) {
            answers.push_back(
                IsPrimeFast(kFirst + 2 * static_cast<std::uint64_t>(i), set, &TableBelowTwoTo40()));
        }
        return answers;
    };
    const std::vector<bool> alone = primes();
    std::vector<std::vector<bool>> together(4);
    std::vector<std::thread> threads;
    for (std::vector<bool>& answers : together) {
        threads.emplace_back([&answers, &primes] { answers = primes(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::vector<bool>& answers : together) {
        EXPECT_EQ(answers, alone);
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, WideOnEachSet, testing::ValuesIn(kInstructionSets), ParamSetName);

// A table holds the odd numbers up to the last divisor of its bound, a few megabytes at most, and
// is made for no bound outside the reduced kernels' reach.
TEST(ReducedDivisorTableTest, HoldsTheDivisorsOfItsBoundAlone) {
    const ReducedDivisorTable small(TwoTo(36));
    EXPECT_EQ(small.NumberBound(), TwoTo(36));
    // 2^17 entries of 8 bytes, and a threshold for each block of 64.
    EXPECT_EQ(small.Bytes(), TwoTo(17) * 8 + TwoTo(17) / 64 * 4);
    EXPECT_EQ(TableBelowTwoTo40().Bytes(), TwoTo(19) * 8 + TwoTo(19) / 64 * 4);
    EXPECT_THROW(ReducedDivisorTable(TwoTo(32)), std::invalid_argument);
    EXPECT_THROW(ReducedDivisorTable(TwoTo(40) + 1), std::invalid_argument);
    // Past its bound the Fast test does not use it: the square of the prime after 2^18 has its
    // divisor beyond the table.
    const std::uint64_t p = OraclePrimeFrom(TwoTo(18));
    for (const InstructionSet set : kInstructionSets) {
        if (IsSupported(set) && set != InstructionSet::kPortable) {
            EXPECT_FALSE(IsPrimeFast(p * p, set, &small)) << SetName(set);
            EXPECT_TRUE(IsPrimeFast(OraclePrimeBelow(TwoTo(36)), set, &small)) << SetName(set);
        }
    }
}

// The fastest set asks for a table only where its other kernels leave numbers to it.
TEST(ReducedDivisorTableTest, TheFastTestAsksForATableWhereItUsesOne) {
    EXPECT_EQ(FastTestTableBound(TwoTo(32)), 0u);
    // Each set's bound for counts to 2^33, 2^36 and past every table: none where the wide odd
    // parts run or on the portable set; where the stepped odd parts take every candidate, none
    // either; past the table's numbers, the number where the stepped ones take over.
    const struct {
        InstructionSet set;
        std::uint64_t toTwoTo33;
        std::uint64_t toTwoTo36;
        std::uint64_t largest;
    } cases[] = {{InstructionSet::kPortable, 0, 0, 0},
                 {InstructionSet::kAvx2Fma, TwoTo(33), TwoTo(36), kReducedNumberBound},
                 {InstructionSet::kAvx512, 0, TwoTo(36), TwoTo(37)},
                 {InstructionSet::kAvx512Ifma, 0, 0, 0}};
    // A count whose candidates reach no number past the first the table would take (2^33 on
    // AVX-512, even) needs none; one that reaches the next needs it up to its limit.
    EXPECT_EQ(FastTestTableBound(TwoTo(33) + 1, InstructionSet::kAvx512), 0u);
    EXPECT_EQ(FastTestTableBound(TwoTo(33) + 2, InstructionSet::kAvx512), TwoTo(33) + 2);
    for (const auto& c : cases) {
        EXPECT_EQ(FastTestTableBound(TwoTo(33), c.set), c.toTwoTo33) << SetName(c.set);
        EXPECT_EQ(FastTestTableBound(TwoTo(36), c.set), c.toTwoTo36) << SetName(c.set);
        EXPECT_EQ(FastTestTableBound(kLargest, c.set), c.largest) << SetName(c.set);
    }
}

// Each kernel alone, inside its domain, on ranges of every length from one divisor to several
// rounds, around its hardest places: the smallest
// and largest divisors, the root, the divisors with quotient 2 and 3, and each factor of the
// numbers made for it.
struct KernelCase {
    DivisorKernel kernel;
    std::uint64_t n;
    std::vector<std::uint64_t> factors;
    std::uint64_t low;   // first divisor in the domain
    std::uint64_t high;  // last divisor in the domain
};

std::string ParamKernelName(const testing::TestParamInfo<DivisorKernel>& info) {
    return KernelName(info.param);
}

// n near the top of each domain, with the divisors' range clipped to that domain.
std::vector<KernelCase> CasesFor(DivisorKernel kernel) {
    const auto whole = [kernel](std::uint64_t n, std::vector<std::uint64_t> factors) {
        return KernelCase{kernel, n, std::move(factors), 2, n - 1};
    };
    // Cases for a residual kernel, whose domain is n >> quotientBits < j < divisorBound.
    const auto residualCase = [kernel](int quotientBits, std::uint64_t divisorBound) {
        return [kernel, quotientBits, divisorBound](std::uint64_t n,
                                                    std::vector<std::uint64_t> factors) {
            return KernelCase{kernel, n, std::move(factors), (n >> quotientBits) + 1,
                              divisorBound - 1};
        };
    };
    switch (kernel) {
        case DivisorKernel::kRemainder:
            return {whole(kLargest, {3, 5, 17, 257, 641, 65537, 6700417}),
                    whole(std::uint64_t{4294967291} * 4294967291, {4294967291})};
        case DivisorKernel::kFloatQuotient: {
            const std::uint64_t top = kFloatQuotientBound;
            return {whole(top - 1, {3, 5, 7, 13, 17, 241}), whole(PrimeBelow(top), {}),
                    whole(4093 * 4099, {4093, 4099}), whole(top - 2, {2})};
        }
        case DivisorKernel::kReciprocal: {
            // The domain is ReciprocalFirstDivisor(n) <= j < 2^16: every j from 2 below 2^24,
            // where the quotient by 2 is the largest, and j > n >> 21 above, where n is rounded
            // to float. 4093, 4096 and 65521 are the first divisors of their numbers in the
            // domain, with quotients just below 2^21; 1024 and 4096 are the only divisors near
            // them and fill the last lane of a vector.
            const auto reciprocal = [](std::uint64_t n, std::vector<std::uint64_t> factors) {
                return KernelCase{DivisorKernel::kReciprocal, n, std::move(factors),
                                  ReciprocalFirstDivisor(n), kReciprocalDivisorBound - 1};
            };
            const std::uint64_t top = kFloatQuotientBound;
            const std::uint64_t p = PrimeBelow(kReciprocalDivisorBound);
            const std::uint64_t cofactor = PrimeBelow(TwoTo(21));
            return {reciprocal(top - 1, {3, 5, 7, 13, 17, 241}),
                    reciprocal(PrimeBelow(top), {}),
                    reciprocal(2 * PrimeBelow(top / 2), {2}),
                    reciprocal(3 * PrimeBelow(top / 3), {3}),
                    reciprocal(4093 * 4099, {4093, 4099}),
                    reciprocal(1024 * PrimeBelow(top / 1024), {1024}),
                    reciprocal(4093 * cofactor, {4093}),
                    reciprocal(4096 * cofactor, {4096}),
                    reciprocal(p * cofactor, {p}),
                    reciprocal(p * PrimeBelow(p), {PrimeBelow(p), p}),
                    reciprocal(1000000007, {}),
                    reciprocal(4093 * cofactor + 2, {})};
        }
        case DivisorKernel::kDoubleQuotient: {
            const std::uint64_t top = kDoubleQuotientBound;
            const std::uint64_t p = PrimeBelow(LastFastDivisor(top));
            const std::uint64_t q = PrimeBelow(p);
            return {whole(top - 1, {6361, 69431, 20394401}), whole(p * q, {p, q}),
                    whole(3 * PrimeBelow(top / 3), {3}), whole(top - 2, {2})};
        }
        case DivisorKernel::kResidual: {
            // The domain is n >> 24 < j < 2^24. The cofactor 2^24 - 1 is the largest quotient
            // the kernel may see.
            const auto residual = residualCase(kResidualQuotientBits, kResidualDivisorBound);
            const std::uint64_t p = PrimeBelow(kResidualDivisorBound);
            const std::uint64_t q = PrimeBelow(p);
            return {residual(p * q, {q, p}),
                    residual(4099 * (TwoTo(24) - 1), {4099}),
                    residual(p * (TwoTo(24) - 1), {p}),
                    residual(TwoTo(32) + 1, {641, 6700417}),
                    residual(1000000007, {}),
                    residual(p * 3 + 1, {})};
        }
        case DivisorKernel::kWideResidual: {
            // The domain is n >> 51 < j < 2^32. The cofactor 2^51 - 1 is the largest quotient
            // the kernel may see.
            const auto wide = residualCase(kWideQuotientBits, kWideDivisorBound);
            const std::uint64_t p = PrimeBelow(kWideDivisorBound);
            const std::uint64_t q = PrimeBelow(p);
            return {wide(kLargest, {65537, 6700417}),
                    wide(p * q, {q, p}),
                    wide(8191 * (TwoTo(51) - 1), {8191}),
                    wide(TwoTo(53) + 1, {107, 963}),
                    wide(kLargest - 58, {}),
                    wide(p * 3 + 2, {})};
        }
        case DivisorKernel::kChainedReciprocal: {
            // The domain is max(2^20, (n >> 42) + 1) <= j < 2^32: the first divisor f has a
            // quotient just below 2^42, and 2^20 is the least divisor of its number.
            const auto chained = [](std::uint64_t n, std::vector<std::uint64_t> factors) {
                return KernelCase{DivisorKernel::kChainedReciprocal, n, std::move(factors),
                                  ChainedFirstDivisor(n), kWideDivisorBound - 1};
            };
            const std::uint64_t p = PrimeBelow(kWideDivisorBound);
            const std::uint64_t q = PrimeBelow(p);
            const std::uint64_t f = PrimeFrom(TwoTo(20));
            return {chained(kLargest, {6700417}),
                    chained(p * q, {q, p}),
                    chained(f * PrimeBelow(TwoTo(42)), {f}),
                    chained(TwoTo(20) * PrimeBelow(TwoTo(40)), {TwoTo(20)}),
                    chained(f * PrimeBelow(TwoTo(30)), {f}),
                    chained(kLargest - 58, {}),
                    chained(p * 3 + 2, {})};
        }
    }
    return {};
}

class DivisorKernelTest : public testing::TestWithParam<DivisorKernel> {
  protected:
    void SetUp() override {
        if (!IsSupported(KernelSet(GetParam()))) {
            GTEST_SKIP() << "not supported by this processor";
        }
    }
};

TEST_P(DivisorKernelTest, AgreesWithDivisionOnRangesInsideItsDomain) {
    for (const KernelCase& c : CasesFor(GetParam())) {
        std::vector<std::uint64_t> anchors = {c.low, c.high - 20, LastFastDivisor(c.n), c.n / 3,
                                              c.n / 2};
        anchors.insert(anchors.end(), c.factors.begin(), c.factors.end());
        for (const std::uint64_t anchor : anchors) {
            // Every length up to two rounds of four vectors and more, so that each way a range
            // splits into a first vector, rounds, single vectors and a last vector is met: ranges
            // that start just before the anchor, and ranges that end at it.
            for (std::uint64_t length = 1; length <= 80; ++length) {
                const std::uint64_t starts[] = {anchor < 6 ? 0 : anchor - 5,
                                                anchor < length ? 0 : anchor - length + 1};
                for (const std::uint64_t start : starts) {
                    const std::uint64_t first = std::max(c.low, start);
                    const std::uint64_t last = std::min(c.high, start + length - 1);
                    if (first > last) {
                        continue;
                    }
                    ASSERT_EQ(HasDivisor(c.kernel, c.n, first, last),
                              SomeDivisorIn(c.n, first, last))
                        << c.n << " [" << first << ", " << last << "]";
                }
            }
        }
    }
}

// The reciprocal kernel reads 1/j from a table below 2^16, and j itself from another below 4096
// when a range ends there. A wrong entry would lose its divisor: each j is found as the only
// divisor of j * c in a range from above j / 2 to the end of a table, for c = 4099 (so that n
// is exact in float up to j = 4093) and for the largest c below 2^21.
TEST(ReciprocalTablesTest, EveryDivisorOfTheTablesIsFound) {
    if (!IsSupported(KernelSet(DivisorKernel::kReciprocal))) {
        GTEST_SKIP() << "not supported by this processor";
    }
    constexpr std::uint64_t kDivisorTableEnd = 4095;
    const struct {
        std::uint64_t cofactor;
        std::uint64_t lastJ;
    } sweeps[] = {{4099, 4093}, {PrimeBelow(TwoTo(21)), kReciprocalDivisorBound - 1}};
    for (const auto& sweep : sweeps) {
        for (std::uint64_t j = 2; j <= sweep.lastJ; ++j) {
            const std::uint64_t n = j * sweep.cofactor;
            const std::uint64_t first = std::max(ReciprocalFirstDivisor(n), j / 2 + 1);
            const std::uint64_t last =
                j <= kDivisorTableEnd ? kDivisorTableEnd : kReciprocalDivisorBound - 1;
            ASSERT_TRUE(HasDivisor(DivisorKernel::kReciprocal, n, first, last))
                << n << " [" << first << ", " << last << "]";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, DivisorKernelTest,
                         testing::Values(DivisorKernel::kRemainder, DivisorKernel::kFloatQuotient,
                                         DivisorKernel::kReciprocal, DivisorKernel::kDoubleQuotient,
                                         DivisorKernel::kResidual, DivisorKernel::kWideResidual,
                                         DivisorKernel::kChainedReciprocal),
                         ParamKernelName);

}  // namespace
}  // namespace arvelon::primality
