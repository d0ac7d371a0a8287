// The kept primes' store: every value back exactly, blocks that stay in place as the list grows,
// and a refused block.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "Sieve.h"
#include "core/PrimeStore.h"
#include "primality/Primality.h"

namespace arvelon::core {
namespace {

std::vector<std::uint64_t> ReadBack(const PrimeStore& store) {
    return {store.begin(), store.end()};
}

// The prime after n, by the counting code's own test; only for the large gaps below.
std::uint64_t NextPrime(std::uint64_t n) {
    do {
        n += 2;
    } while (!primality::IsPrimeFast(n));
    return n;
}

TEST(PrimeStoreTest, EveryPrimeBelowOneHundredMillionComesBackInAboutAByteEach) {
    const std::vector<std::uint64_t> primes = test::PrimesUpTo(100'000'000);
    PrimeStore store;
    for (const std::uint64_t prime : primes) {
        store.push_back(prime);
    }
    EXPECT_EQ(store.size(), 5'761'455u);
    EXPECT_EQ(store.back(), primes.back());
    EXPECT_TRUE(ReadBack(store) == primes);
    EXPECT_LE(store.AllocatedBytes(),
              primes.size() + primes.size() / 100 + PrimeStore::kBlockBytes);
}

// Gaps at and past the one-byte step, the ends of the 64-bit range, and values that are not an
// ascending list of primes, each alone and across block boundaries.
TEST(PrimeStoreTest, AnyValueComesBackExactly) {
    constexpr std::uint64_t kLargest = ~std::uint64_t{0};
    // The first gap over 510 follows 304,599,508,537.
    constexpr std::uint64_t kBeforeLargeGap = 304'599'508'537;
    const std::uint64_t afterLargeGap = NextPrime(kBeforeLargeGap);
    ASSERT_GT(afterLargeGap - kBeforeLargeGap, 510u);
    const struct {
        const char* name;
        std::vector<std::uint64_t> values;
    } cases[] = {
        {"steps of 510 and 512", {3, 513, 1025, 1537}},
        {"the pair around the first large prime gap",
         {2, 3, kBeforeLargeGap, afterLargeGap, NextPrime(afterLargeGap)}},
        {"near 2^64 - 1", {kLargest - 58, kLargest - 2, kLargest, 0, kLargest - 1, kLargest}},
        {"equal values", {7, 7, 7, 0, 0}},
        {"decreasing values", {1000, 998, 500, 3, 2, 1}},
        {"even and odd steps", {4, 6, 9, 10, 10'000'000'000, 10'000'000'001, 10'000'000'003}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t blockBytes :
             {std::size_t{17}, std::size_t{20}, PrimeStore::kBlockBytes}) {
            PrimeStore store({}, blockBytes);
            for (const std::uint64_t value : c.values) {
                store.push_back(value);
                EXPECT_EQ(store.back(), value);
            }
            EXPECT_EQ(ReadBack(store), c.values) << blockBytes << "-byte blocks";
            EXPECT_EQ(store.size(), c.values.size());
        }
    }
}

// Blocks are never copied or moved as the list grows: a reader that entered the first full block
// before growth still reads everything after it.
TEST(PrimeStoreTest, GrowingLeavesTheStoredBlocksInPlace) {
    PrimeStore store({}, 64);
    std::uint64_t value = 1;
    while (store.AllocatedBytes() < 2 * 64) {
        store.push_back(value += 2);
    }
    const PrimeStore::const_iterator reader = store.begin();
    for (int i = 0; i < 10'000; ++i) {
        store.push_back(value += 2);
    }
    std::uint64_t expected = 3;
    std::size_t read = 0;
    for (auto it = reader; it != store.end(); ++it, ++read, expected += 2) {
        ASSERT_EQ(*it, expected);
    }
    EXPECT_EQ(read, store.size());
    store.clear();
    EXPECT_EQ(store.AllocatedBytes(), 0u);
    EXPECT_TRUE(store.empty());
}

// A refused block fails the append and leaves the list as it was.
TEST(PrimeStoreTest, ARefusedBlockLeavesTheListAsItWas) {
    std::size_t blocksAllowed = 2;
    PrimeStore store([&](std::size_t bytes) { return bytes == 64 && blocksAllowed-- > 0; }, 64);
    std::vector<std::uint64_t> kept;
    try {
        for (std::uint64_t value = 3;; value += 2) {
            store.push_back(value);
            kept.push_back(value);
        }
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(ReadBack(store), kept);
    EXPECT_EQ(store.back(), kept.back());
    EXPECT_LT(store.AllocatedBytes(), 3 * 64) << "no third block is held";
}

}  // namespace
}  // namespace arvelon::core
