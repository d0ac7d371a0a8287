// The prime list and its file: exact bytes, replacement of old files, and every failure.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "Sieve.h"
#include "core/Primality.h"
#include "core/PrimeListFile.h"
#include "core/PrimeStore.h"
#include "platform/Utf8TextWriter.h"

namespace arvelon::core {
namespace {

namespace fs = std::filesystem;

PrimeStore StoreOf(std::initializer_list<std::uint64_t> primes) {
    PrimeStore store;
    for (const std::uint64_t prime : primes) {
        store.push_back(prime);
    }
    return store;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A file name with no room left for a temporary suffix within the 255-byte limit on one name.
std::string LongName() {
    return std::string(250, 'p');
}

class PrimeListFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("arvelon-list-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

std::vector<std::uint64_t> ReadBack(const PrimeStore& store) {
    return {store.begin(), store.end()};
}

// The prime after n, by the counting code's own test; only for the large gaps below.
std::uint64_t NextPrime(std::uint64_t n) {
    do {
        n += 2;
    } while (!IsPrimeFast(n));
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

TEST_F(PrimeListFileTest, WritesTheExactBytes) {
    const struct {
        std::initializer_list<std::uint64_t> primes;
        std::string bytes;
    } cases[] = {
        {{2, 3, 5, 7},
         "\xEF\xBB\xBF"
         "2\r\n3\r\n5\r\n7\r\n"},
        {{}, "\xEF\xBB\xBF"},
        {{18446744073709551557u},
         "\xEF\xBB\xBF"
         "18446744073709551557\r\n"},
    };
    for (const auto& c : cases) {
        const auto path = folder / "primes.txt";
        WritePrimeListFile(path.string(), StoreOf(c.primes));
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
}

TEST_F(PrimeListFileTest, ReplacesALongerFileCompletely) {
    const auto path = folder / "old.txt";
    std::ofstream(path) << std::string(10000, 'x');
    WritePrimeListFile(path.string(), StoreOf({2, 3}));
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2\r\n3\r\n");
}

TEST_F(PrimeListFileTest, AFileThatCannotBeCreatedNamesItsFullPathAndTheReason) {
    const auto cwd = fs::current_path();
    fs::current_path(folder);
    try {
        WritePrimeListFile("missing/primes.txt", StoreOf({2}));
        ADD_FAILURE() << "no error raised";
    } catch (const platform::FileError& error) {
        const std::string expected = "Cannot create file \"" +
                                     (folder / "missing/primes.txt").string() +
                                     "\". No such file or directory";
        EXPECT_EQ(std::string(error.what()), expected);
    }
    fs::current_path(cwd);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(PrimeListFileTest, AFailedWriteIsReportedNotPresentedAsSaved) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "/dev/full is not available";
    }
    try {
        WritePrimeListFile("/dev/full", StoreOf({2, 3, 5}));
        ADD_FAILURE() << "no error raised";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write file \"/dev/full\". No space left on device. The file was not "
                  "saved.");
    }
}

// A save that does not finish never leaves part of a list: replaced at the end, the older file
// stays exactly as it was; written in place, the file is left empty, or removed if the save made
// it. No debris either way.
TEST_F(PrimeListFileTest, AnUnfinishedSaveLeavesNoPartialList) {
    PrimeStore primes;
    for (std::uint64_t i = 0; i < 5 * kSaveProgressStep; ++i) {
        primes.push_back(i);
    }
    // A file size limit makes the writes fail part way, as a full disk would.
    const auto saveWithSizeLimit = [&](const fs::path& path, rlim_t bytes) {
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_THROW(WritePrimeListFile(path.string(), primes), platform::FileError);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> save;
    } saves[] = {
        {"cancelled",
         [&](const fs::path& path) {
             EXPECT_FALSE(WritePrimeListFile(path.string(), primes,
                                             [](std::size_t written, std::size_t total) {
                                                 EXPECT_LT(written, total);
                                                 return written < 2 * kSaveProgressStep;
                                             }));
         }},
        {"the disk filled up", [&](const fs::path& path) { saveWithSizeLimit(path, 1000); }},
        {"the disk was full from the start",
         [&](const fs::path& path) { saveWithSizeLimit(path, 1); }},
    };
    const struct {
        const char* name;
        fs::path path;
        bool older;
        std::optional<std::string> after;  // none: no file remains
    } targets[] = {
        {"replaced at the end", folder / "primes.txt", true, "the older list"},
        {"written over in place", folder / LongName(), true, ""},
        {"made in place", folder / LongName(), false, std::nullopt},
    };
    for (const auto& target : targets) {
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(target.name) + ", " + save.name);
            if (target.older) {
                std::ofstream(target.path) << "the older list";
            }
            save.save(target.path);
            EXPECT_EQ(
                fs::exists(target.path) ? std::optional(ReadBytes(target.path)) : std::nullopt,
                target.after);
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
                      target.after ? 1 : 0);
            fs::remove(target.path);
        }
    }
}

// Where no file can be made beside the target, the save writes the target itself.
TEST_F(PrimeListFileTest, AFolderThatTakesNoNewFileIsWrittenInPlace) {
    const struct {
        const char* name;
        fs::path path;
        fs::perms folderPermissions;
    } cases[] = {
        // The temporary name would pass the limit on one name, whoever saves.
        {"a name near the length limit", folder / "long" / LongName(), fs::perms::owner_all},
        // Root may write anywhere; every other user is kept out of this folder.
        {"a folder without write permission", folder / "locked" / "primes.txt",
         fs::perms::owner_read | fs::perms::owner_exec},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parent = c.path.parent_path();
        fs::create_directory(parent);
        std::ofstream(c.path) << std::string(10000, 'x');
        fs::permissions(c.path, fs::perms::owner_read | fs::perms::owner_write);
        fs::permissions(parent, c.folderPermissions);
        EXPECT_TRUE(WritePrimeListFile(c.path.string(), StoreOf({2, 3})));
        fs::permissions(parent, fs::perms::owner_all);
        EXPECT_EQ(ReadBytes(c.path),
                  "\xEF\xBB\xBF"
                  "2\r\n3\r\n");
        EXPECT_EQ(fs::status(c.path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(std::distance(fs::directory_iterator(parent), fs::directory_iterator()), 1);
    }
}

TEST_F(PrimeListFileTest, SavingThroughALinkReplacesWhatItPointsAt) {
    const auto target = folder / "real.txt";
    const auto link = folder / "link.txt";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(target, link);
    EXPECT_TRUE(WritePrimeListFile(link.string(), StoreOf({2})));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target),
              "\xEF\xBB\xBF"
              "2\r\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PrimeListFileTest, AFolderWhereNothingCanBeCreatedIsReportedByName) {
    // /proc takes no new files, whoever asks.
    try {
        WritePrimeListFile("/proc/arvelon-primes.txt", StoreOf({2}));
        ADD_FAILURE() << "no error raised";
    } catch (const platform::FileError& error) {
        EXPECT_TRUE(std::string(error.what())
                        .starts_with("Cannot create file \"/proc/arvelon-primes.txt\". "))
            << error.what();
    }
}

}  // namespace
}  // namespace arvelon::core
